/*
 * Tests of the cloud documents store. Each save goes through the save helper, which hands the name
 * and bytes to the shared cloud and runs the main queue with waitUntil until the completion fills
 * the optional. The files are then read back with contents. The KIVOTAB_CLOUD variable picks the
 * container for a test, and the fixture unsets it afterwards so that one test's temporary
 * container never carries over into the next.
 */
#include "bridge/iCloud.h"
#include "common/TestSupport.h"
#include "platform/coredata/CloudContainer.h"
#include "utilities/text/LocalizedStrings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// What the completion handed back; the tests treat a null error as success.
struct Saved {
    QUrl document;
    QByteArray data;
    platform::Error error;
};

// Saves and waits for the completion, which comes on the main queue.
std::optional<Saved> save(const QString& name, const QByteArray& content)
{
    // Stays empty if the completion has not come when waitUntil gives up, which is why the callers
    // assert has_value first.
    std::optional<Saved> result;
    iCloud::sharedCloud().saveAndCloseDocumentWithName(name, content,
        [&](const QUrl& document, const QByteArray& data, const platform::Error& error) {
            result = Saved { document, data, error };
        });
    testsupport::waitUntil([&] { return result.has_value(); });
    return result;
}

// An empty array when the file cannot be opened, so a missing file never equals a non-empty
// expectation.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct CloudDocuments : ::testing::Test {
    void TearDown() override { qunsetenv("KIVOTAB_CLOUD"); }
};

} // namespace

TEST_F(CloudDocuments, ADocumentIsSavedInTheDocumentsFolderOfTheCloudUnderTheHome)
{
    // Unset here as well, so the default container is used whatever the environment or the earlier
    // tests set.
    qunsetenv("KIVOTAB_CLOUD");
    // Without the variable the container is "<home>/cloud", and the home comes from KIVOTAB_HOME.
    const QString folder = testsupport::homePath() + "/cloud/Documents";
    EXPECT_EQ(iCloud::sharedCloud().ubiquitousDocumentsDirectoryURL().toLocalFile(), folder);
    // The test expects the folder to exist once its URL has been asked for.
    EXPECT_TRUE(QDir(folder).exists());

    const auto saved = save("Clients.csv", "a,b\r\n");
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->error.isNull());
    EXPECT_EQ(saved->document.toLocalFile(), folder + "/Clients.csv");
    EXPECT_EQ(saved->data, "a,b\r\n");
    EXPECT_EQ(contents(folder + "/Clients.csv"), "a,b\r\n");
}

TEST_F(CloudDocuments, TheCloudFolderVariableChoosesTheContainerAndASaveReplacesWhole)
{
    QTemporaryDir container;
    qputenv("KIVOTAB_CLOUD", container.path().toUtf8());
    const QString path = container.path() + "/Documents/report.pdf";
    // First 10000 bytes, then 5: a write in place over the old file would leave 9995 trailing
    // 'x's, so reading back exactly "short" shows the file was replaced whole.
    ASSERT_TRUE(save("report.pdf", QByteArray(10000, 'x'))->error.isNull());
    ASSERT_TRUE(save("report.pdf", "short")->error.isNull());
    EXPECT_EQ(contents(path), "short");
    // Nothing is left beside it from the writing.
    EXPECT_EQ(
        QDir(container.path() + "/Documents").entryList(QDir::Files), QStringList { "report.pdf" });
}

TEST_F(CloudDocuments, AnEmptyOrPathLikeNameIsAnErrorAndWritesNothing)
{
    QTemporaryDir container;
    qputenv("KIVOTAB_CLOUD", container.path().toUtf8());
    // An empty name, a parent reference, one that climbs out of Documents and one with a
    // subfolder; each must fail with the same error code and text.
    for (const QString& name : { QString(), QStringLiteral(".."), QStringLiteral("../escape.csv"),
             QStringLiteral("sub/file.csv") }) {
        SCOPED_TRACE(name.toStdString());
        const auto saved = save(name, "data");
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->error.domain(), iCloud::ErrorDomain);
        EXPECT_EQ(saved->error.code(), iCloud::InvalidFileNameError);
        EXPECT_EQ(saved->error.localizedDescription(), "Invalid File Name.");
        EXPECT_TRUE(saved->document.isEmpty());
    }
    // Where "../escape.csv" would land if the name were followed as a path.
    EXPECT_FALSE(QFile::exists(container.path() + "/escape.csv"));
    // QDir::Files ignores the Documents directory itself, so this checks that no file at all was
    // written in the container's root.
    EXPECT_TRUE(QDir(container.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(CloudDocuments, AFolderThatCannotBeMadeIsAnError)
{
    QTemporaryDir container;
    qputenv("KIVOTAB_CLOUD", container.path().toUtf8());
    // A file stands where the documents folder should be.
    QFile blocker(container.path() + "/Documents");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(iCloud::sharedCloud().ubiquitousDocumentsDirectoryURL().isEmpty());
    const auto saved = save("report.pdf", "data");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->error.code(), iCloud::WriteUnknownError);
    EXPECT_TRUE(saved->document.isEmpty());
}

// Signed in to an account whose folder is away: the documents store makes nothing where
// the folder was, a save and a fetch fail and say why; back, a save goes into it.
TEST_F(CloudDocuments, WithTheAccountsFolderAwayNothingIsMadeInItsPlace)
{
    const QString container = testsupport::homePath() + "/cloud";
    QDir().mkpath(container);
    qputenv("KIVOTAB_CLOUD", container.toUtf8());
    // Signs in first, so the store knows of an account folder at this path.
    ASSERT_TRUE(platform::coredata::CloudContainer::signIn().isValid());
    ASSERT_TRUE(QDir().rename(container, container + ".away"));
    // An empty directory is made at the old path, so the store cannot tell the folder is back just
    // because the path exists.
    ASSERT_TRUE(QDir().mkpath(container));
    EXPECT_TRUE(iCloud::sharedCloud().ubiquitousDocumentsDirectoryURL().isEmpty());
    const auto saved = save("Clients.csv", "a,b\r\n");
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(saved->error.isNull());
    EXPECT_TRUE(saved->error.localizedDescription().contains(LocalizedStrings::CloudFolderAway()));
    EXPECT_TRUE(saved->document.isEmpty());
    // Not even a hidden entry may be created in the directory now at that path.
    EXPECT_TRUE(QDir(container).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // The empty directory goes first so the away folder can be renamed back to its path.
    ASSERT_TRUE(QDir(container).removeRecursively());
    ASSERT_TRUE(QDir().rename(container + ".away", container));
    const auto back = save("Clients.csv", "a,b\r\n");
    ASSERT_TRUE(back.has_value());
    // On failure the store's own description is printed with the test.
    EXPECT_TRUE(back->error.isNull()) << back->error.localizedDescription().toStdString();
    EXPECT_EQ(contents(container + "/Documents/Clients.csv"), "a,b\r\n");
}
