#include "ui/chart/chart_actions.h"

#include "l10n/app_strings.h"
#include "l10n/interface_language.h"
#include "services/program_module.h"
#include "ui/chart/chart_export.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace reedwise {

namespace {

QString chooseWithDialog(QWidget* parent, const QString& title, const QString& suggested,
                         const QString& filters, QString* selectedFilter) {
    return QFileDialog::getSaveFileName(parent, title, suggested, filters, selectedFilter);
}

// "(*.pdf)" at the end of a filter gives ".pdf".
QString extensionOf(const QString& filter) {
    const qsizetype star = filter.lastIndexOf(QLatin1String("*."));
    if (star < 0) {
        return {};
    }
    QString extension = filter.mid(star + 1);
    extension.chop(extension.endsWith(u')') ? 1 : 0);
    return extension;
}

} // namespace

ChartActions::ChartActions(QWidget* host, const InterfaceLanguage& language, ChartSource chart,
                           Notify notify)
    : QObject(host)
    , m_host(host)
    , m_language(language)
    , m_chart(std::move(chart))
    , m_notify(std::move(notify))
    , m_chooseFile(chooseWithDialog)
    , m_printModule(programModulePath(QString::fromLatin1(ChartPrinting::moduleFileName)))
    , m_print(new QAction(this))
    , m_export(new QAction(this)) {
    m_print->setObjectName(QStringLiteral("print-chart"));
    m_print->setShortcut(QKeySequence::Print);
    m_export->setObjectName(QStringLiteral("export-chart"));
    m_export->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    for (QAction* action : actions()) {
        action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(m_print, &QAction::triggered, this, &ChartActions::print);
    connect(m_export, &QAction::triggered, this, &ChartActions::exportChart);
    refreshTexts();
}

void ChartActions::refreshTexts() {
    m_print->setText(reedwise::uiText(m_language, QT_TRANSLATE_NOOP("Reedwise", "Print chart…")));
    m_export->setText(reedwise::uiText(m_language, QT_TRANSLATE_NOOP("Reedwise", "Export chart…")));
}

QStringList ChartActions::filters() const {
    return {reedwise::uiText(m_language, QT_TRANSLATE_NOOP("Reedwise", "PDF document (*.pdf)")),
            reedwise::uiText(m_language, QT_TRANSLATE_NOOP("Reedwise", "SVG image (*.svg)")),
            reedwise::uiText(m_language, QT_TRANSLATE_NOOP("Reedwise", "PNG image (*.png)"))};
}

void ChartActions::print() {
    if (!m_chart) {
        return;
    }
    QString why;
    auto* printing = qobject_cast<ChartPrinting*>(loadProgramModule(m_printModule, &why));
    if (!printing) {
        qWarning("Reedwise: cannot print with %s: %s", qUtf8Printable(m_printModule),
                 qUtf8Printable(why.isEmpty() ? QStringLiteral("not a printing module") : why));
        if (m_notify) {
            m_notify(reedwise::uiText(m_language,
                                      QT_TRANSLATE_NOOP("Reedwise",
                                                        "Printing is not available: its part of "
                                                        "Reedwise (%1) is missing or damaged. "
                                                        "Reinstall Reedwise to print; exporting "
                                                        "the chart still works."))
                         .arg(m_printModule));
        }
        return;
    }
    const ChartInput chart = m_chart();
    printing->print(
        defaultChartPageLayout(QLocale::system()), chart.header, m_host,
        [&chart](QPagedPaintDevice& device) {
            paintChartPages(device, {{chart, {}}});
        },
        m_runPrint);
}

void ChartActions::exportChart() {
    if (!m_chart) {
        return;
    }
    const ChartInput chart = m_chart();
    const KeySelection keys = chart.diagram.keys;
    const QString suggested =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("reedwise-%1-%2.pdf")
                          .arg(keyNames()[keys.harpKey()])
                          .arg(keys.position()));
    QString selected = filters().constFirst();
    const QString path = m_chooseFile(
        m_host, reedwise::uiText(m_language, QT_TRANSLATE_NOOP("Reedwise", "Export chart")),
        suggested, filters().join(QStringLiteral(";;")), &selected);
    if (!path.isEmpty()) {
        exportTo(path, selected);
    }
}

bool ChartActions::exportTo(QString path, const QString& selectedFilter) {
    if (!chartFormatOf(path)) {
        path += extensionOf(selectedFilter);
    }
    const std::optional<ChartFormat> format = chartFormatOf(path);
    QString error;
    if (!format) {
        error =
            reedwise::uiText(m_language,
                             QT_TRANSLATE_NOOP(
                                 "Reedwise", "Unknown file format \"%1\": use .pdf, .svg or .png."))
                .arg(QFileInfo(path).fileName());
    } else if (writeCharts({{m_chart(), {}}}, path, *format, m_language.locale(), &error)) {
        return true;
    }
    if (m_notify) {
        m_notify(error);
    }
    return false;
}

} // namespace reedwise
