#pragma once

namespace reedwise {

// Writes the position charts that the command line asks for (--export), with no window and
// no display, and answers the exit code: 0 when every file was written, 1 with a message on
// standard error otherwise.
int runChartBatch(int argc, char* argv[]);

} // namespace reedwise
