#pragma once

#include <QCommandLineOption>
#include <QLocale>
#include <QString>

#include <optional>

class QCommandLineParser;
class QIODevice;

namespace reedwise {

struct ChartOptions;
struct ChartTab;

// The options that check, convert and re-tab a tab without a window:
// --tab TEXT | --tab-file FILE (- for standard input), read on the harp of --harp-key,
// --tuning (or --tuning-file), --register, --position and --slider; re-tabbed by
// --to-position, --to-harp-key, --to-tuning, --to-register and --keep notes|degrees; --notes
// prints notes, --plus writes +4.
struct TabOptions {
    QCommandLineOption tab{QStringLiteral("tab"), QString(), QStringLiteral("text")};
    QCommandLineOption tabFile{QStringLiteral("tab-file"), QString(), QStringLiteral("file")};
    QCommandLineOption toPosition{QStringLiteral("to-position"), QString(), QStringLiteral("n")};
    QCommandLineOption toHarpKey{QStringLiteral("to-harp-key"), QString(), QStringLiteral("key")};
    QCommandLineOption toTuning{QStringLiteral("to-tuning"), QString(), QStringLiteral("id")};
    QCommandLineOption toRegister{QStringLiteral("to-register"), QString(),
                                  QStringLiteral("low|standard|high")};
    QCommandLineOption keep{QStringLiteral("keep"), QString(), QStringLiteral("notes|degrees")};
    QCommandLineOption notes{QStringLiteral("notes")};
    QCommandLineOption plus{QStringLiteral("plus")};

    void addTo(QCommandLineParser& parser, const QLocale& locale);
    // Whether a tab is given (--tab or --tab-file).
    bool asked(const QCommandLineParser& parser) const;
    // The name of the first option other than --tab and --tab-file that is set; empty for none.
    QString firstSet(const QCommandLineParser& parser) const;
    // The first chart option that a tab run does not take; empty for none.
    static QString firstChartOnly(const QCommandLineParser& parser, const ChartOptions& charts);
};

// The tab's text from --tab or --tab-file (input stands for standard input), named as its
// errors name it: the file, "stdin" or "tab". None, with error set, when a file cannot be read.
std::optional<ChartTab> readTabText(const QCommandLineParser& parser, const TabOptions& tabs,
                                    const QLocale& locale, QIODevice& input, QString* error);

struct TabRun {
    int exitCode = 0;
    QString output; // for stdout
    QString error;  // for stderr
};

// Reads the tab (input stands for standard input), checks it and writes it out, re-tabbed when
// a --to option or --keep is given. Errors in the tab: "SOURCE:LINE:COLUMN: reason: token";
// bad options: "PROGRAM: message"; both exit 1.
TabRun runTabCommand(const QCommandLineParser& parser, const TabOptions& tabs,
                     const ChartOptions& charts, const QLocale& locale, QIODevice& input,
                     const QString& program = QStringLiteral("reedwise"));

// The whole run for main: no display, no window, no settings; prints and answers the exit code.
int runTabBatch(int argc, char* argv[]);

} // namespace reedwise
