#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace reedwise {

// What the command line asks for. Runs that need no window (help, version, errors) carry the
// text to print and the exit code, so that they end before any display connection is made.
struct CommandLineOptions {
    enum class Action {
        openWindow,   // the normal start: one window, guarded against a second instance
        exit,         // print output / error and end with exitCode
        exportCharts, // write position charts without a window (runChartBatch)
        convertTab,   // check or re-tab a tab without a window (runTabBatch)
    };

    Action action = Action::openWindow;
    int exitCode = 0;
    QString output; // for stdout
    QString error;  // for stderr
    // openWindow: a shared setup to open once the screen has loaded ("reedwise FILE"), made
    // absolute against the working directory of this start; empty when none was given.
    QString setupFile;

    bool needsWindow() const { return action == Action::openWindow; }
};

struct ChartOptions;
struct TabOptions;

// Declares every option of the program on parser: help, version, Qt's own GUI options, the
// chart options and the tab options.
void addCommandLineOptions(QCommandLineParser& parser, ChartOptions& charts, TabOptions& tabs,
                           const QLocale& locale);

// Parses the program's arguments (the first is the program itself). Qt's own GUI options
// (-platform, -display, -style, ...) are accepted and left for QApplication. One positional
// argument is a setup file for the window to open; it is refused beside --export (whose
// --setup takes it instead) and the tab options, which open no window. Texts written by
// Reedwise follow locale; Qt's own ones follow the translators installed at the time.
CommandLineOptions parseCommandLine(const QStringList& arguments, const QLocale& locale);

// The arguments as given to main, decoded as the system's 8-bit encoding.
QStringList commandLineArguments(int argc, char* argv[]);

} // namespace reedwise
