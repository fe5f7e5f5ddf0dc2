// Opening the row form of a 200-column table with a full row, from the opener's call to
// the first painted frame of the form, against a scroll area of a form layout with the
// same 200 label and field rows. Median of 20 runs each, tablet and phone, offscreen.
#include "forms/DetailForms.h"
#include "forms/RowFormDataController.h"
#include "grid/BaseDataController.h"
#include "grid/BaseViewController.h"
#include "grid/Parent.h"
#include "grid/RowObject.h"
#include "model/ModelRegistry.h"
#include "model/Rows.h"
#include "model/TemplateColumn.h"
#include "model/TypeConstants.h"
#include "platform/LocalTimeZone.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "style/Theme.h"
#include "utilities/shell/KivoAppDelegate.h"
#include "utilities/shell/Preferences.h"
#include "utilities/store/StoreStack.h"
#include "widgets/PopoverController.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Column types cycle through TypeConstants::allTypes, so every type recurs across the 200 columns.
constexpr int ColumnCount = 200;
// Runs per side, an even count, so median() averages the two middle values.
constexpr int Runs = 20;
// A form that has not painted within 20 s makes its run count as -1.
constexpr qint64 WaitLimitMs = 20000;

// Serves fixed columns and an empty password, offers no autocomplete values and never reports an
// edit form away: just enough for the row form to open on the given row.
class RowsController : public BaseDataController, public RowFormDataController {
public:
    const Rows::Columns& Columns() const override { return columns; }
    const Rows::Password& secret() const override { return password; }
    QVariantList getAutoCompleteValues(const QString&) override { return {}; }
    bool isRowOfEditFormAway() const override { return false; }
    Rows::Columns columns;
    Rows::Password password;
};

// A screen that only holds the data controller, so ShowDetail can be called on it; it sets no
// properties of its own.
class HostScreen : public BaseViewController {
public:
    void use(std::shared_ptr<BaseDataController> controller) { setDataController(controller); }
    void initProperties() override { }
};

// Notes the first paint of a widget inside the watched one.
class PaintWatch : public QObject {
public:
    // Installed on the application, so it sees every object's events; the first Paint of a
    // matching object sets `painted`. Returning false lets every event through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted && matches(watched))
            painted = true;
        return false;
    }
    // Walks up the parents: a widget matches when it or any ancestor inherits className or is
    // root, so a paint deep inside the form counts.
    bool matches(QObject* object) const
    {
        for (QObject* walk = object; walk; walk = walk->parent()) {
            if (className && walk->inherits(className))
                return true;
            if (root && walk == root)
                return true;
        }
        return false;
    }
    const char* className = nullptr;
    QObject* root = nullptr;
    bool painted = false;
};

// Pumps events in 5 ms slices until the paint comes or 20 s pass, and reports whether it came.
bool waitForPaint(PaintWatch& watch)
{
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted && limit.elapsed() < WaitLimitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return watch.painted;
}

// Five event passes, then posted deferred deletes are delivered, so widgets the closed form
// deleted later are gone before the next run.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Takes the values by copy and sorts them; for example, {3, 1, 2, 4} gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The controller with its columns, the saved row, and each column's caption and shown text for the
// reference form.
struct Table {
    std::shared_ptr<RowsController> controller = std::make_shared<RowsController>();
    Rows* row = nullptr;
    QStringList captions;
    QStringList texts;
};

// Makes 200 columns in template "T", each with a value chosen by its type. For example, column 30,
// if a date, gets day 1 + 30 % 28 = 3 at 10:30; a number column gets 1000.25 + i.
Table makeTable()
{
    Table table;
    const QStringList& types = TypeConstants::allTypes();
    QVariantMap values;
    for (int i = 0; i < ColumnCount; ++i) {
        const QString type = types.at(i % types.size());
        TemplateColumn* column = TemplateColumn::add(QStringLiteral("T"));
        column->setName(QStringLiteral("Column %1").arg(i));
        column->setType(type);
        column->setPrecision(2);
        column->setListvalues(QStringLiteral("Alpha,Beta,Gamma"));
        (void)column->saveTemplateColumn();
        table.controller->columns << column;
        QVariant value;
        if (TypeConstants::isDate(type))
            value = QDateTime(QDate(2026, 1, 1 + i % 28), QTime(10, i % 60));
        else if (TypeConstants::isNumber(type))
            value = 1000.25 + i;
        else if (TypeConstants::isBoolean(type))
            value = i % 2 == 0;
        else if (TypeConstants::isList(type))
            value = QStringLiteral("Beta");
        else
            value = QStringLiteral("Value of column %1").arg(i);
        values.insert(column->id().toString(), value);
        table.captions << column->name().toString();
        // Shown texts come from getStringValue, so the reference line edits hold the same strings
        // as the form.
        table.texts << column->getStringValue(value);
    }
    table.row = Rows::add(QStringLiteral("U"));
    // The values are keyed by each column's id as text.
    table.row->updateData(values, table.controller->columns, table.controller->password);
    (void)table.row->saveRows();
    return table;
}

// One opening of the form; its view's size through `size`.
double openForm(HostScreen* host, platform::ui::NavigationController* navigation,
    const Table& table, QSize* size)
{
    // Watched by class name, since the form's widget exists only once ShowDetail makes it.
    PaintWatch watch;
    watch.className = "FormTableView";
    qApp->installEventFilter(&watch);
    table.controller->setLastClickedButton(BaseDataController::EditAction);
    table.controller->setDetailRowInAction(RowObject::fromObject(table.row));
    const QVariantMap values
        = table.row->getData(table.controller->columns, table.controller->password);
    QElapsedTimer timer;
    // The timer starts just before ShowDetail; reading the row's values stays outside the timed
    // span.
    timer.start();
    host->ShowDetail(values, QStringLiteral("GenericTemplateDetailViewController"), {});
    const bool painted = waitForPaint(watch);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    qApp->removeEventFilter(&watch);
    // The form is whatever was pushed over the host or, failing that, the popup's content,
    // depending on how this device shows it.
    platform::ui::ViewController* form = navigation->topViewController() != host
        ? navigation->topViewController()
        : (host->popupController() ? host->popupController()->contentViewController() : nullptr);
    if (form && size)
        *size = form->view()->size();
    // Both ways back are taken, so the host is on top and no popup is left whichever way the form
    // was shown.
    if (navigation->topViewController() != host)
        navigation->popToRootViewController(false);
    host->dismissPopup();
    settle();
    return painted ? seconds : -1;
}

// The timer starts before the widgets are built, so construction, layout and first paint are all
// timed; the watch matches the area itself through root.
double openReference(const Table& table, const QSize& size)
{
    PaintWatch watch;
    QElapsedTimer timer;
    timer.start();
    auto* area = new QScrollArea();
    watch.root = area;
    qApp->installEventFilter(&watch);
    // Given the form's size, so both sides paint the same area.
    area->resize(size);
    auto* content = new QWidget();
    auto* layout = new QFormLayout(content);
    for (int i = 0; i < table.captions.size(); ++i)
        layout->addRow(new QLabel(table.captions.at(i)), new QLineEdit(table.texts.at(i)));
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->show();
    const bool painted = waitForPaint(watch);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    qApp->removeEventFilter(&watch);
    // Deleting the area also deletes its content widget, the layout and every row widget as
    // children.
    delete area;
    settle();
    return painted ? seconds : -1;
}

// A device model that cannot be selected is skipped. The host is pushed as the root and shown
// before any timing.
void runDevice(const QString& device, const Table& table)
{
    if (!platform::ui::Device::current().selectModel(device))
        return;
    auto navigation = std::make_unique<platform::ui::NavigationController>();
    auto* host = new HostScreen();
    host->use(table.controller);
    auto link = std::make_shared<Parent>();
    host->setParentLink(link);
    navigation->pushViewController(host, false);
    auto& application = platform::ui::Application::shared();
    application.setRootViewController(navigation.get());
    application.makeKeyAndVisible();
    settle();

    std::vector<double> ours;
    std::vector<double> reference;
    QSize size;
    // One opening first, so both sides start warm.
    openForm(host, navigation.get(), table, &size);
    openReference(table, size);
    for (int run = 0; run < Runs; ++run) {
        ours.push_back(openForm(host, navigation.get(), table, nullptr));
        reference.push_back(openReference(table, size));
    }
    const double a = median(ours);
    const double b = median(reference);
    // The ratio is -1 when the reference median is not positive, for example when failed paints
    // gave -1.
    std::printf("%-7s form %dx%d: row form %.1f ms, QScrollArea+QFormLayout %.1f ms, ratio %.2f "
                "(median of %d)\n",
        qUtf8Printable(device), size.width(), size.height(), a * 1000, b * 1000, b > 0 ? a / b : -1,
        Runs);
    std::fflush(stdout);
    application.reset();
    navigation.reset();
    settle();
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("KIVOTAB_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::LocalTimeZone::pin();
    QApplication app(argc, argv);
    // Animations finish at once, so no animation time falls into a timed opening.
    platform::ui::Animation::setInstant(true);
    KivoAppDelegate delegate;
    Preferences::registerDefaults();
    delegate.setCurrentStyle(Theme::getDefaultTheme());
    ModelRegistry::registerClasses();
    platform::Error error;
    // The store lies in the temporary home; a failure ends the bench with 1.
    StoreStack::install(StoreStack::open(home.path() + "/Kivotab.sqlite", {}, &error));
    if (!StoreStack::instance()) {
        std::fprintf(stderr, "no store: %s\n", qUtf8Printable(error.localizedDescription()));
        return 1;
    }
    DetailForms::registerAll();
    const Table table = makeTable();
    runDevice(QStringLiteral("tablet"), table);
    runDevice(QStringLiteral("phone"), table);
    // The store is released before the temporary home is removed.
    StoreStack::install(nullptr);
    return 0;
}
