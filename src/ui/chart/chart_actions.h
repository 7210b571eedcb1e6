#pragma once

#include "ui/chart/chart_input.h"
#include "ui/chart/chart_printing.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace reedwise {

class InterfaceLanguage;

// Print (Ctrl+P) and export (Ctrl+Shift+E) of the chart the screen shows. The actions go on
// the window and on the diagram's context menu; their texts follow the interface language.
class ChartActions : public QObject {
    Q_OBJECT
public:
    using ChartSource = std::function<ChartInput()>;
    using Notify = std::function<void(const QString&)>;
    // Asks where to save; answers the path (empty when cancelled) and the chosen filter.
    using FileChooser =
        std::function<QString(QWidget* parent, const QString& title, const QString& suggested,
                              const QString& filters, QString* selectedFilter)>;
    using PrintRunner = ChartPrinting::PrintRunner;

    ChartActions(QWidget* host, const InterfaceLanguage& language, ChartSource chart,
                 Notify notify);

    QAction* printAction() const { return m_print; }
    QAction* exportAction() const { return m_export; }
    QList<QAction*> actions() const { return {m_print, m_export}; }

    // Texts in the current interface language.
    void refreshTexts();

    // The standard dialogs; tests put their own in.
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setPrintRunner(PrintRunner runner) { m_runPrint = std::move(runner); }
    // The printing module's file (programModulePath's by default).
    void setPrintModule(QString path) { m_printModule = std::move(path); }

    // Writes the chart to path; without a known extension the chosen filter's is added.
    // A failure is told through notify. Answers whether the file was written.
    bool exportTo(QString path, const QString& selectedFilter);

private:
    void print();
    void exportChart();
    QStringList filters() const;

    QPointer<QWidget> m_host;
    const InterfaceLanguage& m_language;
    ChartSource m_chart;
    Notify m_notify;
    FileChooser m_chooseFile;
    PrintRunner m_runPrint;
    QString m_printModule;
    QAction* m_print;
    QAction* m_export;
};

} // namespace reedwise
