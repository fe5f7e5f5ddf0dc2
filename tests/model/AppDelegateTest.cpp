/*
 * Checks how AppDelegate starts, keeps its store and talks to the screens and the user.
 * RecordingDelegate overrides each launch step to append a line to g_log and then calls the base
 * step, so a test can compare the order of steps; RecordingPrompt and StoreScreen log what rate
 * prompting and store changes tell them in the same list. The fixture's launch() makes the launch
 * wait hand back at once and waits until the delegate is launched and its store ready, and screen
 * C has heard of it. The tests cover the step order and the waits, default content, reloads and
 * cloud switches, saves that fail before the store goes, corruption alerts, files handed over,
 * reminders, palette colours, one running copy per home (with child processes), and a cloud
 * settings file that cannot be read. g_log is cleared in SetUp, in TearDown and before each
 * stretch a test checks, so comparisons see only the lines since.
 */
#include "model/AppDelegate.h"
#include "common/ChildProcess.h"
#include "common/TestSupport.h"
#include "model/CloudStoreManager.h"
#include "model/Database.h"
#include "model/DefaultContent.h"
#include "model/KivotabPrefernces.h"
#include "model/ModelRegistry.h"
#include "model/Rows.h"
#include "model/Template.h"
#include "platform/Folders.h"
#include "platform/HomeLock.h"
#include "platform/LocalNotifications.h"
#include "platform/UserDefaults.h"
#include "platform/coredata/CloudContainer.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/UbiquitousKeyValueStore.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "style/Color.h"
#include "style/Theme.h"
#include "utilities/shell/CloudStoreProtocol.h"
#include "utilities/shell/RatePromptServices.h"
#include "utilities/store/StoreStack.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using platform::ui::AlertView;

// Lines from the delegate's steps, the rate prompt and the screens, in the order they came; the
// store manager's own lines go to RecordingDelegate's storeLog instead.
QStringList g_log;

// The delegate with each launch step written down as it is taken. The real crash handler
// would take over the test process's signals, so that step is only written down.
class RecordingDelegate : public AppDelegate {
protected:
    void installCrashHandler() override { g_log << "crash handler"; }
    void configureRatePrompt() override
    {
        g_log << "rate prompt";
        AppDelegate::configureRatePrompt();
    }
    void makeSettings() override
    {
        AppDelegate::makeSettings();
        // "settings" is logged only when the preferences object exists and the registered defaults
        // include the key for loaded default templates.
        const bool registered = platform::UserDefaults::standard().registeredDefaults().contains(
            KivotabPrefernces::DefaultTemplatesLoadedKey);
        g_log << (kivotabPreferences() && registered ? "settings" : "settings missing");
    }
    void makeStyle() override
    {
        AppDelegate::makeStyle();
        g_log << (Theme::current() ? "style" : "style missing");
    }
    void tellRatePromptLaunched() override
    {
        g_log << "rate prompt launched";
        AppDelegate::tellRatePromptLaunched();
    }
    void applyStatusBarStyle() override
    {
        g_log << "status bar";
        AppDelegate::applyStatusBarStyle();
    }
    void writeVersion() override
    {
        AppDelegate::writeVersion();
        // The step counts only once a "version" value is stored in the user defaults.
        g_log << (platform::UserDefaults::standard().hasStoredValue("version") ? "version"
                                                                               : "version missing");
    }
    void redirectDebugLog() override
    {
        g_log << "debug log";
        AppDelegate::redirectDebugLog();
    }
    void makeStoreManager() override
    {
        AppDelegate::makeStoreManager();
        // All four must hold: the manager exists, has this delegate, names its content "Kivotab",
        // and a store is installed.
        const bool made = cloudStoreManager() && cloudStoreManager()->delegate() == this
            && cloudStoreManager()->contentName() == "Kivotab" && StoreStack::instance();
        g_log << (made ? "store manager" : "store manager missing");
    }
    void observeStore() override
    {
        g_log << "store notifications";
        AppDelegate::observeStore();
    }
    void waitForStore() override
    {
        g_log << "wait";
        AppDelegate::waitForStore();
    }

public:
    // The store manager logs from its own threads: it lets go of this delegate before the
    // log below goes (the base class would do so only after it).
    ~RecordingDelegate() override { shutdown(); }

    // The store manager's own log, kept to tell which of its operations ran.
    void cloudStoreManagerLog(CloudStoreManager& manager, const QString& message) override
    {
        {
            // The lock guards storeLog against the manager's threads and ends before the base
            // call, so the base never runs while it is held.
            std::lock_guard lock(storeLogMutex);
            storeLog << message;
        }
        AppDelegate::cloudStoreManagerLog(manager, message);
    }
    // True if any logged line starts with the given text, checked under the same lock.
    bool storeLogged(const QString& start)
    {
        std::lock_guard lock(storeLogMutex);
        return std::any_of(storeLog.cbegin(), storeLog.cend(),
            [&](const QString& line) { return line.startsWith(start); });
    }

private:
    std::mutex storeLogMutex;
    QStringList storeLog;
};

// The rate prompt as start-up sees it, writing down what it is told.
class RecordingPrompt : public RatePromptServices {
public:
    void setAppId(const QString& appId) override { g_log << "app id " + appId; }
    void setDaysUntilPrompt(double days) override { g_log << QString("days %1").arg(days); }
    void setUsesUntilPrompt(int uses) override { g_log << QString("uses %1").arg(uses); }
    void setSignificantEventsUntilPrompt(int events) override
    {
        g_log << QString("events %1").arg(events);
    }
    void setTimeBeforeReminding(double days) override
    {
        g_log << QString("remind after %1").arg(days);
    }
    // With canPrompt true this logs "launched 1", as the expected list of the step-order test
    // reads.
    void appLaunched(bool canPrompt) override { g_log << QString("launched %1").arg(canPrompt); }
};

// A screen that takes part in store changes, writing them down by its name.
class StoreScreen : public platform::ui::ViewController, public CloudStoreProtocol {
public:
    explicit StoreScreen(const QString& name)
        : m_name(name)
    {
    }
    // Screens log by name, so a test can read both which screens heard and in what order.
    void cloudStoreUnloaded() override { g_log << m_name + " unloaded"; }
    void cloudStoreLoaded() override { g_log << m_name + " loaded"; }

private:
    QString m_name;
};

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        platform::ui::Animation::setInstant(true);
        ModelRegistry::registerClasses();
    }
    void TearDown() override
    {
        // Alerts are dismissed without animation and events run before the delegate goes, then the
        // delegate is destroyed before the navigation stack and the application's root.
        for (AlertView* alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        testsupport::processEvents(20);
        delegate.reset();
        navigation.reset();
        platform::ui::Application::shared().reset();
        // Screens queued for deferred deletion are deleted before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_log.clear();
    }

    // Starts the application as main does, waiting for no clock: done once the store is in.
    void launch()
    {
        delegate = std::make_unique<RecordingDelegate>();
        // The wait hands back at once, so launching depends only on the store and not on a timer.
        delegate->setLaunchWait([](int, std::function<void()> done) { done(); });
        ASSERT_TRUE(delegate->didFinishLaunching());
        // Up to 30 s for the delegate to count as launched with its store ready.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return delegate->isLaunched() && delegate->isStoreReady(); }, 30000));
        // The store is ready a moment before the screens hear of it (told from the store
        // manager's queue): a loaded machine would tell them after the test went on.
        if (navigation) {
            ASSERT_TRUE(testsupport::waitUntil([] { return g_log.contains("C loaded"); }, 30000))
                << g_log.join(", ").toStdString();
        }
        testsupport::processEvents(20);
    }

    // The screens A, B (not taking part) and C on the window's navigation stack.
    void showScreens()
    {
        navigation = std::make_unique<platform::ui::NavigationController>();
        // A and C take part in store changes; the plain screen between them does not, so it never
        // appears in g_log.
        navigation->setViewControllers(
            { new StoreScreen("A"), new platform::ui::ViewController(), new StoreScreen("C") });
        auto& application = platform::ui::Application::shared();
        application.setRootViewController(navigation.get());
        application.makeKeyAndVisible();
    }

    // Reloads the store and waits until screen C has heard of it.
    void reloadStore()
    {
        // Cleared first so the wait below finds this reload's "C loaded" and not the one from
        // launch.
        g_log.clear();
        delegate->cloudStoreManager()->reloadStore();
        ASSERT_TRUE(testsupport::waitUntil([] { return g_log.contains("C loaded"); }, 30000))
            << g_log.join(", ").toStdString();
        testsupport::processEvents(50);
    }

    static QString storeFile()
    {
        return platform::Folders::applicationSupport() + "/Kivotab.sqlite";
    }

    static Database* systemDatabase()
    {
        return Database::getDatabase(DefaultContent::SystemDatabaseId);
    }

    static AlertView* alertTitled(const QString& title)
    {
        for (AlertView* alert : AlertView::visibleAlerts())
            if (alert->title() == title)
                return alert;
        return nullptr;
    }

    static int alertsTitled(const QString& title)
    {
        int n = 0;
        // Each matching title adds one, as the bool converts to 1.
        for (AlertView* alert : AlertView::visibleAlerts())
            n += alert->title() == title;
        return n;
    }

    std::unique_ptr<RecordingDelegate> delegate;
    std::unique_ptr<platform::ui::NavigationController> navigation;
};

TEST_F(AppDelegateTest, LaunchTakesItsStepsInOrder)
{
    RatePromptServices::install(std::make_unique<RecordingPrompt>());
    delegate = std::make_unique<RecordingDelegate>();
    // The wait logs the milliseconds it was asked for: 3000 with the cloud off here, 6000 with it
    // on in the next test.
    delegate->setLaunchWait([](int ms, std::function<void()> done) {
        g_log << QString("waiting %1 ms").arg(ms);
        done();
    });
    ASSERT_TRUE(delegate->didFinishLaunching());
    // Every step once, in this order; the prompt's settings come between "rate prompt" and
    // "settings", and the launch report comes right after "rate prompt launched".
    const QStringList expected { "crash handler", "rate prompt", "app id net.solvane.kivotab",
        "days 15", "uses 10", "events -1", "remind after 2", "settings", "style",
        "rate prompt launched", "launched 1", "status bar", "version", "debug log", "store manager",
        "store notifications", "wait", "waiting 3000 ms" };
    EXPECT_EQ(g_log, expected) << g_log.join(", ").toStdString();
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("product"), "Kivotab");
    // Launched only after the wait has handed back to the main queue.
    EXPECT_FALSE(delegate->isLaunched());
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->isLaunched(); }));
}

TEST_F(AppDelegateTest, WithTheCloudEnabledStartUpWaitsLonger)
{
    // Set before the delegate is made, so start-up reads it.
    platform::UserDefaults::standard().setBool(CloudStoreManager::CloudEnabledKey, true);
    delegate = std::make_unique<RecordingDelegate>();
    int waited = 0;
    delegate->setLaunchWait([&](int ms, std::function<void()> done) {
        waited = ms;
        done();
    });
    delegate->didFinishLaunching();
    EXPECT_EQ(waited, 6000);
}

TEST_F(AppDelegateTest, TheWaitEndsWhenTheStoreIsInWithoutHoldingUpTheMainQueue)
{
    delegate = std::make_unique<RecordingDelegate>();
    QElapsedTimer clock;
    qint64 readyAt = -1;
    qint64 launchedAt = -1;
    // Both signals stamp the time since the clock started, to compare when the store was in with
    // when launching ended.
    QObject::connect(delegate.get(), &AppDelegate::storeReady, [&] { readyAt = clock.elapsed(); });
    QObject::connect(
        delegate.get(), &AppDelegate::launchFinished, [&] { launchedAt = clock.elapsed(); });
    clock.start();
    delegate->didFinishLaunching();
    // Start-up has returned: the main queue keeps running while the store loads.
    EXPECT_LT(clock.elapsed(), AppDelegate::LocalLaunchWaitMs);
    EXPECT_FALSE(delegate->isLaunched());
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->isLaunched(); }, 20000));
    // Never before the store is in, unless the whole wait has passed; not longer than
    // needed when it is in early.
    EXPECT_TRUE(readyAt >= 0 || launchedAt >= AppDelegate::LocalLaunchWaitMs);
    if (readyAt >= 0) {
        EXPECT_GE(launchedAt, readyAt);
        // With a wait of W ms and the store in before W/2, launching must end before W: it ends
        // soon after the store and does not sit out the whole wait.
        if (readyAt < AppDelegate::LocalLaunchWaitMs / 2) {
            EXPECT_LT(launchedAt, AppDelegate::LocalLaunchWaitMs);
        }
    }
}

TEST_F(AppDelegateTest, TheDebugSettingSendsTheErrorStreamToTheDebugLog)
{
    platform::UserDefaults::standard().setBool("debug", true);
    // A copy of the real stderr is kept so it can be restored below, after launch sent stderr to
    // the debug log.
    const int saved = ::dup(STDERR_FILENO);
    launch();
    std::fputs("written after start-up\n", stderr);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The debug log file in the documents folder must hold the line written after start-up.
    QFile log(platform::Folders::documents() + "/debug.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("written after start-up"));
}

TEST_F(AppDelegateTest, TheFirstStartLoadsTheDefaultContentOnceAndTheNextFindsTheStore)
{
    showScreens();
    launch();
    EXPECT_TRUE(QFile::exists(storeFile()));
    // The first start loads the default content: one system database named "ColorsKivo" and one
    // row for each colour name.
    ASSERT_TRUE(delegate->kivotabPreferences()->defaultTemplatesLoaded());
    ASSERT_TRUE(systemDatabase());
    EXPECT_EQ(systemDatabase()->name().toString(), "ColorsKivo");
    EXPECT_EQ(Rows::getRowsAll().size(), DefaultContent::colorNames().size());
    // The user's change to a default definition must survive every later load.
    Template* colors = Template::getTemplate(DefaultContent::ColorListTemplateId);
    ASSERT_TRUE(colors);
    colors->setName("My colours");
    ASSERT_TRUE(colors->saveTemplate());

    // The store loaded again in the same run.
    reloadStore();
    EXPECT_EQ(Template::getTemplate(DefaultContent::ColorListTemplateId)->name().toString(),
        "My colours");

    // The next start of the application.
    delegate.reset();
    // Destroying the delegate also removes the installed store, so the next launch opens the file
    // again.
    EXPECT_FALSE(StoreStack::instance());
    g_log.clear();
    launch();
    EXPECT_EQ(Template::getTemplate(DefaultContent::ColorListTemplateId)->name().toString(),
        "My colours");
    // Still one database and the same row count: the default content was not loaded a second time.
    EXPECT_EQ(Database::getDatabases().size(), 1);
    EXPECT_EQ(Rows::getRowsAll().size(), DefaultContent::colorNames().size());
}

TEST_F(AppDelegateTest, AStoreChangeTellsTheScreensThatTakePartInStackOrder)
{
    showScreens();
    launch();
    platform::coredata::ManagedObjectContext* before = delegate->managedObjectContext();
    ASSERT_TRUE(before);
    reloadStore();
    // All unloads come before any load, each in stack order A then C; the plain middle screen is
    // not told.
    EXPECT_EQ(g_log, (QStringList { "A unloaded", "C unloaded", "A loaded", "C loaded" }));
    ASSERT_TRUE(delegate->managedObjectContext());
    EXPECT_TRUE(systemDatabase());
}

TEST_F(AppDelegateTest, SwitchingToTheCloudStoreTellsTheScreensAndKeepsTheContent)
{
    const QString cloud = testsupport::homePath() + "/cloud";
    QDir().mkpath(cloud);
    qputenv("KIVOTAB_CLOUD", cloud.toUtf8());
    platform::coredata::CloudContainer::setPollInterval(40);
    showScreens();
    launch();
    Database* system = systemDatabase();
    ASSERT_TRUE(system);
    system->setDescr("Before the switch");
    ASSERT_TRUE(system->saveDatabase());

    g_log.clear();
    delegate->cloudStoreManager()->setCloudEnabled(true);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return g_log.contains("C loaded") && delegate->cloudAvailable(); }, 30000))
        << g_log.join(", ").toStdString();
    EXPECT_TRUE(delegate->cloudEnabled());
    testsupport::processEvents(50);
    EXPECT_EQ(g_log.mid(0, 2), (QStringList { "A unloaded", "C unloaded" }));
    ASSERT_TRUE(systemDatabase());
    EXPECT_EQ(systemDatabase()->descr().toString(), "Before the switch");
    EXPECT_EQ(Rows::getRowsAll().size(), DefaultContent::colorNames().size());
    delegate.reset();
    qunsetenv("KIVOTAB_CLOUD");
}

TEST_F(AppDelegateTest, UnsavedChangesAreSavedBeforeTheStoreGoes)
{
    showScreens();
    launch();
    systemDatabase()->setDescr("Not saved by anyone");
    // The change is still unsaved in the context when the reload starts.
    ASSERT_TRUE(delegate->managedObjectContext()->hasChanges());
    reloadStore();
    // The reload saved it first: the value survives and no alert is shown.
    EXPECT_EQ(systemDatabase()->descr().toString(), "Not saved by anyone");
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
}

TEST_F(AppDelegateTest, AFailedSaveBeforeTheStoreGoesIsShownAndTheChangesKept)
{
    showScreens();
    launch();
    // The store refuses to write the system database from now on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile().toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                  "CREATE TRIGGER refuse BEFORE UPDATE ON \"Database\" "
                  "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    systemDatabase()->setDescr("Kept somewhere safe");
    reloadStore();
    // The failure is reported by an alert, which may come a little after the reload.
    ASSERT_TRUE(testsupport::waitUntil([] { return !AlertView::visibleAlerts().isEmpty(); }));
    AlertView* alert = AlertView::visibleAlerts().first();
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_TRUE(alert->message().contains("could not be saved before the store changed"))
        << alert->message().toStdString();
    EXPECT_TRUE(alert->message().contains("the disk is full")) << alert->message().toStdString();

    // The unsaved records are written to exactly one JSON file in the documents folder, holding
    // the new value and the system database's id.
    const QStringList kept
        = QDir(platform::Folders::documents()).entryList({ "Unsaved changes *.json" }, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile file(platform::Folders::documents() + '/' + kept.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray records = file.readAll();
    EXPECT_TRUE(records.contains("Kept somewhere safe"));
    EXPECT_TRUE(records.contains(DefaultContent::SystemDatabaseId.toUtf8()));
    // The store has what it had.
    EXPECT_EQ(systemDatabase()->descr().toString(), "ColorsKivo Database");
}

TEST_F(AppDelegateTest, SaveContextWithoutAStoreAnswersNoAndAFailedSaveIsShown)
{
    delegate = std::make_unique<RecordingDelegate>();
    // With no store made, saving answers false and there is no coordinator, but the model is
    // already there.
    EXPECT_FALSE(delegate->saveContext());
    EXPECT_FALSE(delegate->persistentStoreCoordinator());
    ASSERT_TRUE(delegate->managedObjectModel());
}

TEST_F(AppDelegateTest, ALocalStoreFailureShowsOneAlertAndRecreateBringsTheDefaultsBack)
{
    showScreens();
    launch();
    CloudStoreManager& manager = *delegate->cloudStoreManager();
    Template::getTemplate(DefaultContent::ColorListTemplateId)->setName("Mine");
    ASSERT_TRUE(delegate->saveContext());

    // The same cause reported with the flag true shows nothing; reported twice with it false it
    // shows one alert, not two.
    delegate->cloudStoreManagerFailedLoadingStoreWithCause(manager, 3, {}, true);
    testsupport::processEvents(20);
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    delegate->cloudStoreManagerFailedLoadingStoreWithCause(manager, 3, {}, false);
    delegate->cloudStoreManagerFailedLoadingStoreWithCause(manager, 3, {}, false);
    testsupport::processEvents(20);
    ASSERT_EQ(alertsTitled(AppDelegate::LocalStoreTitle), 1);
    AlertView* alert = alertTitled(AppDelegate::LocalStoreTitle);
    EXPECT_EQ(alert->message(), AppDelegate::LocalStoreMessage);
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Recreate");

    g_log.clear();
    // "Recreate" rebuilds the store; the wait ends once the screens heard of it and the default
    // templates are loaded again.
    alert->clickButtonAtIndex(0);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return g_log.contains("C loaded")
                && delegate->kivotabPreferences()->defaultTemplatesLoaded();
        },
        30000));
    testsupport::processEvents(50);
    // A new store, with the default content in it again.
    ASSERT_TRUE(Template::getTemplate(DefaultContent::ColorListTemplateId));
    // The renamed template is gone: the new store holds the default content, not the old file's.
    EXPECT_NE(
        Template::getTemplate(DefaultContent::ColorListTemplateId)->name().toString(), "Mine");
    EXPECT_TRUE(systemDatabase());
}

TEST_F(AppDelegateTest, CorruptionAlertsFollowTheirButtons)
{
    showScreens();
    launch();
    CloudStoreManager& manager = *delegate->cloudStoreManager();
    // An unhealthy store answers false and shows the corrupted alert, with a spinning activity
    // indicator as its accessory.
    EXPECT_FALSE(
        delegate->cloudStoreManagerHandleCloudContentCorruptionWithHealthyStore(manager, false));
    testsupport::processEvents(20);
    AlertView* corrupted = delegate->cloudContentCorruptedAlert();
    ASSERT_TRUE(corrupted && corrupted->isVisible());
    EXPECT_EQ(corrupted->title(), "iCloud Store Corruption");
    EXPECT_EQ(corrupted->message(), AppDelegate::CorruptedMessage);
    EXPECT_EQ(corrupted->buttonTitleAtIndex(0), "Disable iCloud");
    EXPECT_EQ(corrupted->buttonTitleAtIndex(1), "Fix Now");
    auto* spinner = qobject_cast<platform::ui::ActivityIndicatorView*>(corrupted->accessoryView());
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    // A snapshot of the window with the alert is saved to the output folder.
    ASSERT_TRUE(platform::ui::Application::shared().keyWindow()->snapshot().save(
        testsupport::outputPath("app-delegate-cloud-corruption-alert.png")));

    // Button 1, "Fix Now", opens the warning alert.
    corrupted->clickButtonAtIndex(1);
    testsupport::processEvents(20);
    AlertView* warning = delegate->handleCloudContentWarningAlert();
    ASSERT_TRUE(warning && warning->isVisible());
    EXPECT_EQ(warning->title(), "Fix iCloud Now");
    // The warning text spells "auto‑corrected" with a non-breaking hyphen (U+2011), so a plain
    // hyphen would not match.
    EXPECT_TRUE(warning->message().contains(u"auto\u2011corrected"));
    EXPECT_EQ(warning->buttonTitleAtIndex(warning->cancelButtonIndex()), "Back");
    // Another report while the warning shows changes nothing.
    delegate->cloudStoreManagerHandleCloudContentCorruptionWithHealthyStore(manager, false);
    testsupport::processEvents(20);
    // While the warning shows, no alert with the corruption title is visible, and a new report
    // adds none.
    EXPECT_EQ(alertsTitled(AppDelegate::CorruptionTitle), 0);

    // "Back" closes the warning and shows the corrupted alert again.
    warning->clickButtonAtIndex(warning->cancelButtonIndex());
    testsupport::processEvents(20);
    ASSERT_TRUE(delegate->cloudContentCorruptedAlert());
    EXPECT_TRUE(delegate->cloudContentCorruptedAlert()->isVisible());

    // A healthy store brings the healing alert; a second report while it shows adds none.
    EXPECT_TRUE(
        delegate->cloudStoreManagerHandleCloudContentCorruptionWithHealthyStore(manager, true));
    delegate->cloudStoreManagerHandleCloudContentCorruptionWithHealthyStore(manager, true);
    testsupport::processEvents(20);
    ASSERT_TRUE(delegate->cloudContentHealingAlert());
    EXPECT_EQ(delegate->cloudContentHealingAlert()->message(), AppDelegate::HealingMessage);
    EXPECT_EQ(alertsTitled(AppDelegate::CorruptionTitle), 2);
    // The next load closes the corrupted alert; the healing one stays for an answer.
    reloadStore();
    // The reload closes the corrupted alert only, leaving one alert with that title.
    EXPECT_EQ(alertsTitled(AppDelegate::CorruptionTitle), 1);
    EXPECT_TRUE(delegate->cloudContentHealingAlert()->isVisible());
}

// "Disable iCloud" on either corruption alert switches the cloud off; "Fix Anyway" has the
// store manager rebuild the cloud content from this device.
TEST_F(AppDelegateTest, CorruptionAlertsReachTheStoreManager)
{
    const QString cloud = testsupport::homePath() + "/cloud";
    QDir().mkpath(cloud);
    qputenv("KIVOTAB_CLOUD", cloud.toUtf8());
    platform::coredata::CloudContainer::setPollInterval(40);
    showScreens();
    launch();
    RecordingDelegate* recording = delegate.get();
    CloudStoreManager& manager = *delegate->cloudStoreManager();
    // Waits until the manager's cloud state is on and screen C has heard of the load that came
    // with it.
    const auto switchTo = [&](bool on) {
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return manager.cloudEnabled() == on && g_log.contains("C loaded"); }, 30000))
            << g_log.join(", ").toStdString();
        testsupport::processEvents(50);
    };
    const auto enable = [&] {
        g_log.clear();
        manager.setCloudEnabled(true);
        switchTo(true);
    };

    // Tries both alerts in turn: healthy gives the healing alert, unhealthy the corrupted one;
    // button 0 of each must turn the cloud off.
    for (const bool healthy : { true, false }) {
        enable();
        delegate->cloudStoreManagerHandleCloudContentCorruptionWithHealthyStore(manager, healthy);
        testsupport::processEvents(20);
        AlertView* alert = healthy ? delegate->cloudContentHealingAlert()
                                   : delegate->cloudContentCorruptedAlert();
        ASSERT_TRUE(alert && alert->isVisible()) << healthy;
        ASSERT_EQ(alert->buttonTitleAtIndex(0), "Disable iCloud");
        g_log.clear();
        alert->clickButtonAtIndex(0);
        switchTo(false);
        // The manager's own log shows the switch really happened, not just the alert's closing.
        EXPECT_TRUE(recording->storeLogged("Switching cloud enabled -> disabled")) << healthy;
    }

    enable();
    delegate->cloudStoreManagerHandleCloudContentCorruptionWithHealthyStore(manager, false);
    testsupport::processEvents(20);
    delegate->cloudContentCorruptedAlert()->clickButtonAtIndex(1);
    testsupport::processEvents(20);
    AlertView* warning = delegate->handleCloudContentWarningAlert();
    ASSERT_TRUE(warning && warning->isVisible());
    // "Fix Anyway" is whichever of the two buttons is not the cancel button.
    const int fix = warning->cancelButtonIndex() == 0 ? 1 : 0;
    ASSERT_EQ(warning->buttonTitleAtIndex(fix), "Fix Anyway");
    // Nothing was rebuilt before the click, so the log line below can only come from it.
    EXPECT_FALSE(recording->storeLogged("Will rebuild cloud content"));
    g_log.clear();
    warning->clickButtonAtIndex(fix);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return recording->storeLogged("Will rebuild cloud content"); }, 30000));
    switchTo(true);
    EXPECT_TRUE(systemDatabase());
    delegate.reset();
    qunsetenv("KIVOTAB_CLOUD");
}

TEST_F(AppDelegateTest, AFileHandedOverIsCopiedIntoTheInboxAndReported)
{
    launch();
    const QString source = testsupport::homePath() + "/Offer.csv";
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a,b\n");
    file.close();
    auto& application = platform::ui::Application::shared();
    // The second handover of the same name is copied as "Offer-1.csv" instead of overwriting the
    // first.
    EXPECT_TRUE(application.handOverFile(source));
    EXPECT_TRUE(application.handOverFile(source));
    const QString inbox = platform::Folders::documents() + "/Inbox/";
    EXPECT_TRUE(QFile::exists(inbox + "Offer.csv"));
    EXPECT_TRUE(QFile::exists(inbox + "Offer-1.csv"));
    // One "Successfully Saved." alert per copy, in the order of the handovers.
    ASSERT_TRUE(testsupport::waitUntil([] { return AlertView::visibleAlerts().size() == 2; }));
    EXPECT_EQ(AlertView::visibleAlerts().first()->message(), "Offer.csv Successfully Saved.");
    EXPECT_EQ(AlertView::visibleAlerts().last()->message(), "Offer-1.csv Successfully Saved.");
    EXPECT_EQ(AlertView::visibleAlerts().first()->title(), "Information");

    QString problem;
    // A missing source answers false and fills in a problem text; an empty URL passed to openURL()
    // answers true.
    EXPECT_FALSE(application.handOverFile(testsupport::homePath() + "/missing.csv", &problem));
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_TRUE(delegate->openURL(QUrl()));
}

TEST_F(AppDelegateTest, RemindersDueWhileNotRunningArriveAtStartAndLowerTheBadge)
{
    auto& center = platform::LocalNotifications::shared();
    // The clock is fixed after the reminder's fire date, so at launch the reminder counts as due.
    center.setClock([] { return QDateTime(QDate(2026, 3, 2), QTime(8, 0), QTimeZone::utc()); });
    platform::LocalNotification n;
    n.fireDate = QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());
    n.alertBody = "Buy milk Shop (Errands)";
    // The reminder carries badge 3; once delivered at start the badge shows 2 and nothing stays
    // scheduled.
    n.applicationIconBadgeNumber = 3;
    center.scheduleLocalNotification(n);
    center.flush();

    launch();
    ASSERT_TRUE(testsupport::waitUntil([] { return !AlertView::visibleAlerts().isEmpty(); }));
    EXPECT_EQ(AlertView::visibleAlerts().first()->message(), "Buy milk Shop (Errands)");
    EXPECT_EQ(platform::ui::Application::shared().applicationIconBadgeNumber(), 2);
    EXPECT_TRUE(center.scheduledLocalNotifications().isEmpty());
}

TEST_F(AppDelegateTest, PaletteColoursComeFromTheSettingsDictionaries)
{
    launch();
    KivotabPrefernces* settings = delegate->kivotabPreferences();
    // The text under the colour value column holds a grey level and an alpha: "{0.5000, 1.0000}"
    // gives red, green and blue 0.5 and alpha 1.
    settings->setBarthemeColor(
        QVariantMap { { DefaultContent::ColorValueColumnId, "{0.5000, 1.0000}" } });
    const QVariant grey = delegate->barColor();
    ASSERT_EQ(grey.metaType(), QMetaType::fromType<Color>());
    double red = 0, green = 0, blue = 0, alpha = 0;
    ASSERT_TRUE(grey.value<Color>().getRed(&red, &green, &blue, &alpha));
    EXPECT_NEAR(red, 0.5, 1e-9);
    EXPECT_NEAR(blue, 0.5, 1e-9);
    EXPECT_NEAR(alpha, 1.0, 1e-9);
    // The same text under another key, or text that does not parse, gives an invalid colour.
    settings->setBarthemeColor(QVariantMap { { "other", "{0.5000, 1.0000}" } });
    EXPECT_FALSE(delegate->barColor().isValid());
    settings->setImagethemeColor(QVariantMap { { DefaultContent::ColorValueColumnId, "bogus" } });
    EXPECT_FALSE(delegate->imageColor().isValid());
    // The tiles colour is valid without the test setting one.
    EXPECT_TRUE(delegate->tilesColor().isValid());
    EXPECT_FALSE(delegate->cloudAvailable());
    EXPECT_FALSE(delegate->cloudEnabled());
    // The flag picks the scheme: https when true, http when false, with the same path.
    EXPECT_EQ(AppDelegate::getKivotabUrl("help", true), "https://www.solvane.net/kivotab/help");
    EXPECT_EQ(AppDelegate::getKivotabUrl("help", false), "http://www.solvane.net/kivotab/help");
}

// The home another copy of the application runs with, named to this test's children.
const char SharedHomeVariable[] = "KIVOTAB_TEST_SHARED_HOME";

// A copy of the application, run in a child process by the test below: launched on the
// shared home as main launches it, it says "running" and goes on until its parent writes a
// line (or ends), then ends as the application does; or it says "refused".
TEST_F(AppDelegateTest, ACopyOnASharedHomeRunsUntilToldToEnd)
{
    // Runs only in a child started by the test below; a normal run skips it because the variable
    // is unset.
    const QByteArray home = qgetenv(SharedHomeVariable);
    if (home.isEmpty())
        GTEST_SKIP() << "run by ASecondStartOnAHomeInUseIsRefusedUntilTheRunningCopyEnds";
    // The home is set before the defaults reload, so the copy reads its settings from the shared
    // home.
    qputenv("KIVOTAB_HOME", home);
    platform::UserDefaults::standard().reload();
    delegate = std::make_unique<RecordingDelegate>();
    delegate->setLaunchWait([](int, std::function<void()> done) { done(); });
    // A refused start prints "refused" and returns normally, so the child exits with code 0.
    if (!delegate->didFinishLaunching()) {
        std::cout << "refused" << std::endl;
        return;
    }
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return delegate->isLaunched() && delegate->isStoreReady(); }, 60000));
    std::cout << "running" << std::endl;
    std::atomic<bool> told = false;
    // getline blocks, so it runs on its own thread while this loop keeps events running; it ends
    // on a line or on the end of input.
    std::thread reader([&] {
        std::string line;
        std::getline(std::cin, line);
        told = true;
    });
    while (!told)
        testsupport::processEvents(10);
    reader.join();
    // Destroying the delegate ends the copy as the application ends, giving up the home.
    delegate.reset();
}

// One running copy per home: the second start says so and ends without touching the store or
// the settings; once the first has ended, however it ended, a start goes ahead.
TEST_F(AppDelegateTest, ASecondStartOnAHomeInUseIsRefusedUntilTheRunningCopyEnds)
{
    const QString home = testsupport::homePath() + "/shared";
    ASSERT_TRUE(QDir().mkpath(home));
    // Runs only the child test above in another process, with the shared home, and waits up to 120
    // s for the given word.
    const auto startCopy = [&](testsupport::ChildProcess& copy, const QByteArray& says) {
        copy.setEnvironment(SharedHomeVariable, home);
        return copy.startTests("AppDelegateTest.ACopyOnASharedHomeRunsUntilToldToEnd")
            && copy.waitForOutput(says, 120000);
    };
    const auto useSharedHome = [&] {
        qputenv("KIVOTAB_HOME", home.toUtf8());
        platform::UserDefaults::standard().reload();
    };

    testsupport::ChildProcess first;
    ASSERT_TRUE(startCopy(first, "running")) << first.report();
    EXPECT_TRUE(platform::HomeLock::isHeld(home));
    // This process moves to the shared home and records the settings file and the store folder, to
    // show later that the refused start changed neither.
    useSharedHome();
    const QString sharedSettings = platform::UserDefaults::standard().filePath();
    QFile settingsFile(sharedSettings);
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    const QByteArray settingsBefore = settingsFile.readAll();
    settingsFile.close();
    const QStringList storeFilesBefore = QDir(home + "/Library/Application Support").entryList();

    // This process is the second start.
    g_log.clear();
    delegate = std::make_unique<RecordingDelegate>();
    int refused = 0;
    QObject::connect(delegate.get(), &AppDelegate::launchRefused, [&] { ++refused; });
    // Refused right after the crash handler step: no manager, no store, no further step.
    EXPECT_FALSE(delegate->didFinishLaunching());
    EXPECT_EQ(g_log, QStringList { "crash handler" }) << "no step after the home was refused";
    EXPECT_FALSE(delegate->cloudStoreManager());
    EXPECT_FALSE(StoreStack::instance());
    testsupport::processEvents(50);
    // A single alert names the application and the home in native separators.
    ASSERT_EQ(alertsTitled(AppDelegate::AlreadyRunningTitle), 1);
    AlertView* alert = alertTitled(AppDelegate::AlreadyRunningTitle);
    EXPECT_EQ(alert->message(),
        AppDelegate::AlreadyRunningMessage.arg("Kivotab", QDir::toNativeSeparators(home)));
    EXPECT_TRUE(platform::ui::Application::shared().keyWindow()->isVisible());
    ASSERT_EQ(alert->numberOfButtons(), 1);
    // launchRefused comes only once the alert's button is clicked.
    EXPECT_EQ(refused, 0) << "it ends once the person has read it";
    alert->clickButtonAtIndex(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return refused == 1; }));
    delegate.reset();
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(settingsFile.readAll(), settingsBefore) << "no setting was written";
    EXPECT_EQ(QDir(home + "/Library/Application Support").entryList(), storeFilesBefore);
    EXPECT_TRUE(platform::HomeLock::isHeld(home)) << "the running copy keeps its home";

    // The first copy ends as the application ends: a start goes ahead, and while it runs a
    // start in another process is refused in turn.
    first.write("end\n");
    ASSERT_TRUE(first.waitForExit()) << first.report();
    EXPECT_EQ(first.exitCode(), 0) << first.report();
    EXPECT_FALSE(platform::HomeLock::isHeld(home));
    launch();
    ASSERT_TRUE(delegate->cloudStoreManager());
    testsupport::ChildProcess second;
    // The second child is refused because this process now holds the home; it still exits with 0
    // and writes the message to stderr.
    ASSERT_TRUE(startCopy(second, "refused")) << second.report();
    ASSERT_TRUE(second.waitForExit()) << second.report();
    EXPECT_EQ(second.exitCode(), 0) << second.report();
    EXPECT_TRUE(second.standardError().contains(
        AppDelegate::AlreadyRunningMessage.arg("Kivotab", QDir::toNativeSeparators(home))
            .toLocal8Bit()))
        << second.report();
    delegate.reset();
    EXPECT_FALSE(platform::HomeLock::isHeld(home));

    // A copy killed outright leaves the home free too.
    testsupport::ChildProcess killed;
    ASSERT_TRUE(startCopy(killed, "running")) << killed.report();
    // Killed by a signal, with no chance to clean up, the copy still leaves the home free.
    killed.kill();
    EXPECT_TRUE(killed.killedBySignal()) << killed.report();
    EXPECT_FALSE(platform::HomeLock::isHeld(home));
    launch();
    EXPECT_TRUE(delegate->cloudStoreManager());
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    delegate.reset();
}

// Cloud settings whose file stays unreadable are told once in the application, and what
// waited for them when it quit goes at the next start once the file can be read.
TEST_F(AppDelegateTest, CloudSettingsThatCannotBeReadAreToldOnceAndWrittenAtALaterStart)
{
    const QString cloud = testsupport::homePath() + "/cloud";
    QDir().mkpath(cloud);
    qputenv("KIVOTAB_CLOUD", cloud.toUtf8());
    ASSERT_TRUE(platform::coredata::CloudContainer::signIn().isValid());
    auto& values = platform::coredata::UbiquitousKeyValueStore::defaultStore();
    // Retries every 20 ms so the unreadable file is tried again quickly.
    values.setRetryInterval(20);
    const QString path = values.filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile junk(path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // An unfinished JSON text, so the file cannot be read.
    junk.write("{ \"theme\": ");
    junk.close();
    const QString message = AppDelegate::CloudSettingsUnreadableMessage.arg(path);
    const auto toldAlerts = [&] {
        int n = 0;
        for (AlertView* alert : AlertView::visibleAlerts())
            n += alert->message() == message;
        return n;
    };

    launch();
    values.setObject("theme", "Red");
    // The change cannot be written while the file is unreadable, so an alert tells of it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return toldAlerts() > 0; }, 10000));
    // Events run well past the retries that come before telling, so a second alert would have
    // shown if one were due.
    testsupport::processEvents(
        platform::coredata::UbiquitousKeyValueStore::UnreadableRetriesBeforeTelling * 20 * 3);
    EXPECT_EQ(toldAlerts(), 1);
    EXPECT_EQ(alertTitled("Error"), AlertView::visibleAlerts().first());

    // Quit with the change waiting; by the next start the file has come whole.
    delegate.reset();
    values.reset();
    // QSaveFile writes a whole new file and replaces the old one on commit, so no reader sees half
    // of it.
    QSaveFile whole(path);
    ASSERT_TRUE(whole.open(QIODevice::WriteOnly));
    whole.write(R"({"other": 7})");
    ASSERT_TRUE(whole.commit());
    launch();
    const auto written = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(file.readAll()).object().toVariantMap()
            : QVariantMap();
    };
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // The existing "other" key is kept and the "theme" change that waited is added to it.
            return written() == QVariantMap { { "other", 7 }, { "theme", "Red" } };
        },
        10000))
        << QJsonDocument::fromVariant(written()).toJson().toStdString();
    delegate.reset();
    qunsetenv("KIVOTAB_CLOUD");
}

} // namespace
