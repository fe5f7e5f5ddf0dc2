/*
 * Sets up the shared state for row-form tests and gives them helpers to drive a form like a user.
 * SetUp brings up the delegate, default settings, theme and model classes, installs a SQLite store
 * in the test home, and registers the detail forms. column() and newRow() build template columns
 * and saved rows that share RowsController's columns and password. showHost() puts a HostScreen
 * over that controller at the root of a navigation controller, and open() asks it to show a form,
 * then finds the form on the navigation stack or in a popover. tapRow() and typeInto() send
 * synthesized taps and keystrokes to the form, and storedJson() and expectedJson() compare a row's
 * JSON with the JSON that values would encode to, decrypted when the controller has a password.
 */
#pragma once

#include "common/GestureSynthesizer.h"
#include "common/TestSupport.h"
#include "forms/DetailForms.h"
#include "forms/FormEntryTableViewCell.h"
#include "forms/FormRootElement.h"
#include "forms/FormSection.h"
#include "forms/FormTableView.h"
#include "forms/FormTestSupport.h"
#include "forms/QuickDetailViewController.h"
#include "forms/RowFormDataController.h"
#include "grid/BaseDataController.h"
#include "grid/BaseViewController.h"
#include "grid/DetailFormRegistry.h"
#include "grid/Parent.h"
#include "grid/RowObject.h"
#include "model/ModelRegistry.h"
#include "model/Rows.h"
#include "model/TemplateColumn.h"
#include "model/TypeConstants.h"
#include "platform/Exception.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"
#include "style/Theme.h"
#include "utilities/crypto/KivoAES256.h"
#include "utilities/shell/KivoAppDelegate.h"
#include "utilities/shell/Preferences.h"
#include "utilities/store/StoreStack.h"
#include "widgets/PopoverController.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace detailtest {

// The rows data controller of one user table, as the row form sees it.
class RowsController : public BaseDataController, public RowFormDataController {
    Q_OBJECT
public:
    // Returns the columns that the fixture's column() appended, in the order they were made, so
    // the form lays out exactly those entries.
    const Rows::Columns& Columns() const override { return columns; }
    // When this password is unset, clear() and expectedJson() treat the stored JSON as plain text;
    // when set, both decrypt with it.
    const Rows::Password& secret() const override { return password; }
    QVariantList getAutoCompleteValues(const QString& columnId) override
    {
        // Each column the form asks completions for is recorded, so a test can check which entries
        // offer them; the answer is the same two values for every column.
        completionsAskedFor << columnId;
        return { QStringLiteral("Alpha"), QStringLiteral("Beta") };
    }
    bool isRowOfEditFormAway() const override { return false; }
    // Writes the form's values into the row being edited.
    bool saveRow(const QVariant& values) override
    {
        // The values are recorded before either failure path, so a test sees what the form tried
        // to store even when the save throws or is refused.
        saved << values.toMap();
        // failSave is checked before acceptSave, so with both set the exception wins over the
        // plain refusal.
        if (failSave)
            throw platform::Exception("TestException", "The row could not be stored.");
        if (!acceptSave)
            return false;
        // The row comes from the detail row that open() set on the controller; if that does not
        // resolve to a Rows object, the save answers false without writing.
        Rows* row = qobject_cast<Rows*>(RowObject::object(detailRowInAction()));
        if (!row)
            return false;
        // The same columns and password as newRow() and expectedJson() use, so the row's stored
        // JSON can be compared with expectedJson() for the same values.
        row->updateData(values.toMap(), columns, password);
        return row->saveRows();
    }

    Rows::Columns columns;
    Rows::Password password;
    QStringList completionsAskedFor;
    QList<QVariantMap> saved;
    // False makes saveRow() record the values and then answer false, without touching the row.
    bool acceptSave = true;
    bool failSave = false;
};

// A screen that opens forms, with a data controller of the test's choosing.
class HostScreen : public BaseViewController {
    Q_OBJECT
public:
    // The screen gets the fixture's shared controller, so a test can still inspect what the form
    // saved through that controller.
    void use(std::shared_ptr<BaseDataController> controller) { setDataController(controller); }
    void initProperties() override { }
};

struct DetailFormTest : formtest::FormTest {
    std::unique_ptr<KivoAppDelegate> delegate;
    std::unique_ptr<formtest::ManualScheduler> scheduler;
    // A fresh controller for each test, shared between the fixture and the host screen.
    std::shared_ptr<RowsController> controller = std::make_shared<RowsController>();
    std::unique_ptr<platform::ui::NavigationController> navigation;
    QPointer<HostScreen> host;
    // A plain object with a "name" property, wrapped by RowObject in showHost() to stand as the
    // host's parent table.
    std::unique_ptr<QObject> table;
    const QString templateId = QStringLiteral("T1");
    const QString userTemplateId = QStringLiteral("U1");

    void SetUp() override
    {
        formtest::FormTest::SetUp();
        // Instant animations let pushes and popovers finish within the few event passes that
        // settle() runs.
        platform::ui::Animation::setInstant(true);
        delegate = std::make_unique<KivoAppDelegate>();
        Preferences::registerDefaults();
        delegate->setCurrentStyle(Theme::getDefaultTheme());
        ModelRegistry::registerClasses();
        platform::Error error;
        // The store file sits in the test home; the ASSERT below prints the open error, and a
        // failure ends SetUp early.
        StoreStack::install(
            StoreStack::open(testsupport::homePath() + "/Kivotab.sqlite", {}, &error));
        ASSERT_TRUE(StoreStack::instance()) << error.localizedDescription().toStdString();
        DetailForms::registerAll();
        table = std::make_unique<QObject>();
        table->setProperty("name", QStringLiteral("Contacts"));
    }

    void TearDown() override
    {
        // Editing is forced to end first, so no text field is still first responder while alerts
        // and screens go.
        platform::ui::TextInput::endEditing(nullptr, true);
        for (auto* alert : platform::ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        testsupport::processEvents(10);
        // The application drops its root before the navigation controller is destroyed, because
        // the root is the raw navigation.get() pointer.
        platform::ui::Application::shared().reset();
        navigation.reset();
        // Objects queued with deferred deletion are deleted now, before the scheduler and the
        // store they may still use are removed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scheduler.reset();
        StoreStack::install(nullptr);
        delegate.reset();
        platform::ui::Animation::setInstant(false);
        // showHost() may have picked another device model, so the tablet model is put back for the
        // next test.
        EXPECT_TRUE(platform::ui::Device::current().selectModel("tablet"));
    }

    TemplateColumn* column(const QString& name, const QString& type, int precision = 0)
    {
        // Each column is added to the template "T1" and saved; EXPECT is used because an ASSERT
        // cannot return from a function that returns a value.
        TemplateColumn* made = TemplateColumn::add(templateId);
        made->setName(name);
        made->setType(type);
        made->setPrecision(precision);
        EXPECT_TRUE(made->saveTemplateColumn());
        // Appending here decides the column order the form and the JSON encoding see, so create
        // columns in display order.
        controller->columns << made;
        return made;
    }

    Rows* newRow(const QVariantMap& values = {})
    {
        // Values are encoded with the columns made so far, so call column() for every column
        // before newRow().
        Rows* row = Rows::add(userTemplateId);
        // An empty map leaves the new row's data as Rows::add made it.
        if (!values.isEmpty())
            row->updateData(values, controller->columns, controller->password);
        EXPECT_TRUE(row->saveRows());
        return row;
    }

    // The host screen of the table's rows, on the device.
    HostScreen* showHost(const QString& device)
    {
        // The device model is chosen before any screen is built.
        EXPECT_TRUE(platform::ui::Device::current().selectModel(device));
        // A new scheduler per host; typeInto() runs whatever the tap queued on it.
        scheduler = std::make_unique<formtest::ManualScheduler>();
        // host is a QPointer, so it turns null if the navigation controller deletes the screen;
        // shownForm() relies on that.
        host = new HostScreen();
        host->use(controller);
        auto link = std::make_shared<Parent>();
        // The screen's parent link carries the table object as a RowObject.
        link->data = RowObject::fromObject(table.get());
        host->setParentLink(link);
        navigation = std::make_unique<platform::ui::NavigationController>();
        navigation->pushViewController(host, false);
        auto& application = platform::ui::Application::shared();
        application.setRootViewController(navigation.get());
        application.makeKeyAndVisible();
        settle();
        return host;
    }

    // Opens the form the way a screen does: the add (1) or edit (2) button, the row.
    template<class Form>
    Form* open(const QString& formClass, unsigned button, Rows* row, const QVariant& values)
    {
        // The button and the row are set on the controller before ShowDetail, since the form reads
        // them from the controller; a null row becomes an empty QVariant, as for adding.
        controller->setLastClickedButton(button);
        controller->setDetailRowInAction(row ? RowObject::fromObject(row) : QVariant());
        host->ShowDetail(values, formClass, {});
        // Waits until a form appears in either place, then settles; the cast returns null if the
        // form shown is not of class Form.
        EXPECT_TRUE(testsupport::waitUntil([&] { return shownForm() != nullptr; }));
        settle();
        return qobject_cast<Form*>(shownForm());
    }

    platform::ui::ViewController* shownForm() const
    {
        if (!host)
            return nullptr;
        // A pushed form is the top of the navigation stack; otherwise the form, if any, is the
        // content of the host's popover.
        if (navigation && navigation->topViewController() != host)
            return navigation->topViewController();
        PopoverController* popover = host->popupController();
        return popover ? popover->contentViewController() : nullptr;
    }

    static void settle() { testsupport::processEvents(5); }

    // The stored JSON of the row, decrypted for a protected table.
    QString storedJson(Rows* row) const { return clear(row->json().toString()); }
    // Encodes the values the way saveRow() and newRow() store them; if encoding gives no text, the
    // answer is an empty string.
    QString expectedJson(const QVariantMap& values) const
    {
        const auto text = Rows::encodeData(values, controller->columns, controller->password);
        return text ? clear(*text) : QString();
    }
    QString clear(const QString& text) const
    {
        // A failed decrypt also gives an empty string, so it never equals a real stored value.
        if (!controller->password)
            return text;
        return KivoAES256::AES256DecryptWithKey(text, *controller->password).value_or(QString());
    }

    static FormElement* elementBound(QuickDetailViewController* form, const QString& key)
    {
        // Matches the part of bind() after the first colon: bind "value:Name" gives "Name"; for
        // "a:b:c" only "b" is compared. The first match in section order wins.
        for (const auto& section : form->root()->sections())
            for (const auto& element : section->elements())
                if (element->bind().section(u':', 1) == key)
                    return element.get();
        return nullptr;
    }

    static qsizetype rowsInFirstSection(QuickDetailViewController* form)
    {
        return form->root()->sections().value(0)->elements().size();
    }

    // Taps a row of the form's table at x from its left edge.
    static void tapRow(QuickDetailViewController* form, FormElement* element, double x = 30)
    {
        FormTableView* table = form->formTableView();
        const std::optional<FormIndexPath> path = element->getIndexPath();
        // An ASSERT here returns from tapRow() only; the test goes on without the tap.
        ASSERT_TRUE(path.has_value());
        const platform::ui::IndexPath row = FormTableView::tablePath(*path);
        // The row is scrolled into view without animation and settled before its rectangle is
        // read, since the rectangle is in content coordinates.
        table->scrollToRowAtIndexPath(row, platform::ui::TableView::ScrollPosition::None, false);
        settle();
        const QRectF r = table->rectForRowAtIndexPath(row);
        // Content point minus contentOffset gives the visible point: row rect left 0, centre y
        // 462, offset (0, 400) and x 30 tap at (30, 62).
        testsupport::GestureSynthesizer::tap(
            table, QPointF(r.left() + x, r.center().y()) - table->contentOffset());
        settle();
    }

    static platform::ui::TextField* focusedField()
    {
        return dynamic_cast<platform::ui::TextField*>(platform::ui::TextInput::firstResponder());
    }

    // Types into the field of the entry, tapped first.
    void typeInto(QuickDetailViewController* form, FormElement* element, const QString& text)
    {
        // Tapped 200 points in from the row's left edge, further in than tapRow()'s default of 30.
        tapRow(form, element, 200);
        // Work the tap queued on the scheduler runs before the focused field is looked up.
        scheduler->runAll();
        settle();
        platform::ui::TextField* field = focusedField();
        // On failure, the message names the entry's bind key.
        ASSERT_NE(field, nullptr) << element->bind().toStdString();
        // Keystrokes go to the line edit under the platform field, one click per character.
        QTest::keyClicks(field->lineEdit(), text);
        settle();
    }

    void save(const QString& name)
    {
        settle();
        // Settles first so the window snapshot shows the latest layout, then saves it under the
        // output path for name.
        platform::ui::Application::shared().keyWindow()->snapshot().save(
            testsupport::outputPath(name));
    }

    static QStringList alertMessages()
    {
        // Events are processed first so alerts shown from queued work are in the list.
        testsupport::processEvents(10);
        QStringList messages;
        for (auto* alert : platform::ui::AlertView::visibleAlerts())
            messages << alert->message();
        return messages;
    }
};

} // namespace detailtest
