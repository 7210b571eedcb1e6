#include "services/program_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

namespace reedwise {

QString programModulePath(const QString& fileName) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QDir installed(
        QDir::cleanPath(programFolder + u'/' + QStringLiteral(REEDWISE_INSTALLED_MODULE_DIR)));
    // An install tree may itself lie in the build tree (the tests install into one there).
    const QString buildTree = QStringLiteral(REEDWISE_BUILD_TREE);
    if (!installed.exists() &&
        (programFolder == buildTree || programFolder.startsWith(buildTree + u'/'))) {
        return QDir(QStringLiteral(REEDWISE_BUILD_MODULE_DIR)).filePath(fileName);
    }
    return installed.filePath(fileName);
}

QObject* loadProgramModule(const QString& path, QString* why) {
    // A loader left without unload() keeps its library open; Qt hands every later loader of
    // the same file the same root object.
    QPluginLoader loader(path);
    QObject* root = loader.instance();
    if (!root && why) {
        *why = loader.errorString();
    }
    return root;
}

} // namespace reedwise
