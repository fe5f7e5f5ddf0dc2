/*
 * Keeps named documents in a "Documents" folder under the cloud container, which is $KIVOTAB_CLOUD
 * or "cloud" under the application home. A save or a fetch first resolves that folder on the
 * calling thread, then does its work on a global queue and reports back on the main queue. While
 * the account's identity token is valid, folders are made and files written through CloudContainer
 * with that token, and a token the container no longer holds fails with the folder-away message.
 * Without a token, a plain mkpath and a QSaveFile are used. Each failure becomes an error in the
 * one domain, with a code from the header, a description and, when known, the path.
 */
#include "bridge/iCloud.h"

#include "platform/Dispatch.h"
#include "platform/Folders.h"
#include "platform/coredata/CloudContainer.h"
#include "utilities/shell/MessageHelper.h"
#include "utilities/text/LocalizedStrings.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

const QString iCloud::DocumentsFolder = QStringLiteral("Documents");
const QString iCloud::CloudFolderVariable = QStringLiteral("KIVOTAB_CLOUD");
const QString iCloud::DefaultCloudFolder = QStringLiteral("cloud");
const QString iCloud::ErrorDomain = QStringLiteral("NSCocoaErrorDomain");

namespace {

// With the variable unset and the home at /h, this gives /h/cloud/Documents; cleanPath folds
// doubled separators.
QString documentsPath()
{
    QString container = qEnvironmentVariable(iCloud::CloudFolderVariable.toUtf8().constData());
    if (container.isEmpty())
        container = platform::Folders::home() + "/" + iCloud::DefaultCloudFolder;
    return QDir::cleanPath(container + "/" + iCloud::DocumentsFolder);
}

namespace CloudContainer = platform::coredata::CloudContainer;

// Rejects an empty name, ".", "..", either folder separator and a NUL, so folder + "/" + name
// always stays inside the folder.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0));
}

// The description is always set; a path is added only when given.
platform::Error saveError(qint64 code, const QString& description, const QString& path = {})
{
    QVariantMap info { { platform::Error::LocalizedDescriptionKey, description } };
    if (!path.isEmpty())
        info.insert(platform::Error::FilePathKey, path);
    return platform::Error(iCloud::ErrorDomain, code, info);
}

} // namespace

iCloud& iCloud::sharedCloud()
{
    // Built on the first call; the constructor is private, so this is the only instance.
    static iCloud cloud;
    return cloud;
}

QUrl iCloud::ubiquitousDocumentsDirectoryURL()
{
    const QString path = documentsPath();
    // Made only inside the signed-in account's folder: never in an empty mount point.
    const QVariant token = CloudContainer::ubiquityIdentityToken();
    const bool made
        = token.isValid() ? CloudContainer::makeFolder(path, token) : QDir().mkpath(path);
    if (!made)
        return {};
    return QUrl::fromLocalFile(path);
}

void iCloud::saveAndCloseDocumentWithName(
    const QString& name, const QByteArray& content, SaveCompletion completion)
{
    const QString folder = documentsPath();
    // The folder is resolved on the calling thread; name, data and completion are captured by
    // value for the queue.
    platform::dispatch::asyncGlobal([name, content, folder, completion = std::move(completion)] {
        QUrl document;
        platform::Error error;
        const QVariant token = CloudContainer::ubiquityIdentityToken();
        // Checked in order: the name, then whether the token is still held, then the write.
        if (!isPlainFileName(name)) {
            error = saveError(InvalidFileNameError, LocalizedStrings::InvalidFileName());
        } else if (token.isValid() && !CloudContainer::holdsToken(token)) {
            error = saveError(WriteUnknownError, LocalizedStrings::CloudFolderAway(), folder);
        } else if (token.isValid()) {
            // Written whole into the account's own folder, wherever it lies once the writing
            // is done: a folder that takes its place meanwhile gets nothing.
            const QString path = folder + "/" + name;
            QString problem;
            if (CloudContainer::makeFolder(folder, token)
                && CloudContainer::writeFile(path, content, token, &problem))
                document = QUrl::fromLocalFile(path);
            else
                error = saveError(WriteUnknownError,
                    QStringLiteral("The document \"%1\" could not be saved: %2")
                        .arg(name,
                            problem.isEmpty() ? LocalizedStrings::CloudFolderAway() : problem),
                    path);
        } else if (!QDir().mkpath(folder)) {
            error = saveError(WriteUnknownError,
                QStringLiteral("The folder \"%1\" could not be made.").arg(folder), folder);
        } else {
            const QString path = folder + "/" + name;
            QSaveFile file(path);
            // The write count is compared with the data size, so a short write also fails.
            const bool written = file.open(QIODevice::WriteOnly)
                && file.write(content) == content.size() && file.commit();
            if (written)
                document = QUrl::fromLocalFile(path);
            else
                error = saveError(WriteUnknownError,
                    QStringLiteral("The document \"%1\" could not be saved: %2")
                        .arg(name, file.errorString()),
                    path);
        }
        // The completion gets the data back even on failure, and runs only when one was given.
        platform::dispatch::asyncMain([completion, document, content, error] {
            if (completion)
                completion(document, content, error);
        });
    });
}

void iCloud::retrieveDocuemnt(const QString& name, RetrieveHandler handler)
{
    const QString folder = documentsPath();
    platform::dispatch::asyncGlobal([name, folder, handler = std::move(handler)] {
        QUrl document;
        platform::Error error;
        const QFileInfo file(folder + "/" + name);
        // The name is checked first; then a folder away and a missing or unreadable file each give
        // the not-found code.
        if (!isPlainFileName(name)) {
            error = saveError(InvalidFileNameError, LocalizedStrings::InvalidFileName());
        } else if (CloudContainer::isFolderAway()) {
            error = saveError(ReadNoSuchFileError, LocalizedStrings::CloudFolderAway(), folder);
        } else if (!file.isFile() || !file.isReadable()) {
            error = saveError(ReadNoSuchFileError,
                QStringLiteral("The document \"%1\" could not be found.").arg(name),
                file.filePath());
        } else {
            document = QUrl::fromLocalFile(file.filePath());
        }
        platform::dispatch::asyncMain([handler, document, error] {
            // The user is told of the error before the handler runs with an empty address.
            if (error)
                MessageHelper::ShowError(error);
            if (handler)
                handler(document);
        });
    });
}
