/*
 * End-to-end tests of the colour list screen, each run once as a tablet and once as a phone. The
 * tests reach the screen from a database's home and drive it with synthesized taps, the colour
 * picker and the detail form, as a person would. They then check the screen's title and tiles, the
 * form's values, the preferences and the rows read back from the store file. Together they show
 * that no colour table exists until a first colour is saved, that dictionary sources are only
 * read, that a protected table blocks both reading and writing, and that the proposed name fills
 * only an empty or still-proposed name.
 */
#include "ColourFixture.h"

#include "forms/ColorDetailViewController.h"
#include "forms/FormButtonElement.h"
#include "forms/FormLabelElement.h"
#include "forms/FormTableView.h"
#include "model/CloudStoreManager.h"
#include "model/Database.h"
#include "model/DefaultContent.h"
#include "model/KivotabPrefernces.h"
#include "model/Rows.h"
#include "model/Template.h"
#include "model/TemplateColumn.h"
#include "model/TypeConstants.h"
#include "model/UserTemplate.h"
#include "platform/ui/Toolbar.h"
#include "screens/ApplicationState.h"
#include "screens/ColorDataController.h"
#include "style/ColorDictionaries.h"
#include "style/Theme.h"
#include "style/UIColor_Expanded.h"
#include "utilities/store/KivoLibContext.h"
#include "widgets/ColorPickerController.h"
#include "widgets/SimplePopupViewController.h"
#include "widgets/VerticalMenuViewController.h"

#include <QHash>
#include <QLineEdit>
#include <QTest>

namespace e2e {

namespace {

// Test fixture for the colour screen, adding a typing helper to the shared colour fixture; the
// instantiation at the end runs every test here for each device name.
struct Colours : ColourApp {
    // Types into the name field as a person would: the old text selected and typed over.
    static void typeName(QuickDetailViewController* form, const QString& text)
    {
        // A failed ASSERT in this helper returns only from the helper, so the calling test carries
        // on after it.
        FormElement* name = element(form, "name");
        ASSERT_NE(name, nullptr);
        // The row is tapped first so that its cell holds an editing field before the line edit is
        // looked for.
        tapRow(form, name);
        platform::ui::TableViewCell* cell = form->formTableView()->cellForElement(name);
        ASSERT_NE(cell, nullptr);
        auto* field = cell->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // Select-all followed by one Backspace clears the old text whatever its length; with an
        // empty `text` only the Backspace runs, which leaves the name empty.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        settle(60);
        // Checks that the form, not just the widget, took the typed text once events have run.
        ASSERT_EQ(nameIn(form), text);
    }
};

// A first look stores nothing, saving makes the colour table, names must be unique, and
// dictionaries act only as a source for the list.
TEST_P(Colours, TheListIsTheColourTableAndDictionariesAreOnlyRead)
{
    ApplicationScreen* home = household();
    ASSERT_NE(home, nullptr);
    Database* database = ApplicationState::database();
    ASSERT_NE(database, nullptr);
    const QString databaseId = database->id().toString();
    ApplicationScreen* screen = colours(home);
    ASSERT_NE(screen, nullptr);
    auto* controller = controllerOf<ColorDataController>(screen);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(screen->title(), "#Household");

    // A look stores nothing: the colour table is made with the first colour saved.
    EXPECT_EQ(controller->userTemplate(), nullptr);
    // The database starts with one table of its own, so one table before any colour is saved means
    // none was made just by looking.
    EXPECT_EQ(UserTemplate::getUserTemplates(databaseId).size(), 1);
    EXPECT_TRUE(titles(screen).isEmpty());

    // A new colour: no swatches, the picker starts at black and proposes a name.
    GestureSynthesizer::tap(barButton(screen, Add));
    auto* form = dynamic_cast<ColorDetailViewController*>(awaitedForm(screen));
    ASSERT_NE(form, nullptr);
    // A new colour shows no swatch images for either the colour or the hex row.
    EXPECT_TRUE(qobject_cast<FormLabelElement*>(element(form, "color"))->image().isNull());
    EXPECT_TRUE(qobject_cast<FormLabelElement*>(element(form, "hex"))->image().isNull());
    tapElement(form, "color");
    ASSERT_NE(form->colorPicker(), nullptr);
    EXPECT_EQ(UIColor_Expanded::hexStringValue(form->colorPicker()->selectedColor()), "000000");
    ASSERT_TRUE(shot(QString("colours-form-picker-%1.png").arg(GetParam())));
    const Color red = Color::colorWithRed(1, 0, 0);
    // Saving from the picker closes it and, because the name is still empty, fills in the nearest
    // colour name.
    form->colorPicker()->setSelectedColor(red);
    form->colorPicker()->saveButtonPressed();
    settle(100);
    EXPECT_EQ(form->colorPicker(), nullptr);
    EXPECT_EQ(nameIn(form), UIColor_Expanded::closestColorName(red));
    EXPECT_EQ(valueOf(form, "color").toString(), UIColor_Expanded::stringValue(red));
    // The hex field holds six upper-case digits: pure red, (1, 0, 0), gives "FF0000".
    EXPECT_EQ(valueOf(form, "hex").toString(), "FF0000");
    EXPECT_FALSE(qobject_cast<FormLabelElement*>(element(form, "hex"))->image().isNull());
    ASSERT_TRUE(shot(QString("colours-form-swatches-%1.png").arg(GetParam())));
    // The typed name "Fire" replaces the proposal before Save.
    ASSERT_TRUE(fillAndSave(screen, { { "name", "Fire" } }));
    EXPECT_EQ(titles(screen), QStringList({ "Fire" }));
    // Its own table made from the colour definition, not the first table (Friends).
    UserTemplate* table = controller->userTemplate();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->template_id().toString(), DefaultContent::ColorListTemplateId);
    EXPECT_EQ(table->database_id().toString(), databaseId);
    // One table more than before: the colour table is added beside the database's own.
    EXPECT_EQ(UserTemplate::getUserTemplates(databaseId).size(), 2);

    // Editing: Cancel keeps everything; Save changes the colour, not the row's name.
    screen->setSelectedRow(0);
    GestureSynthesizer::tap(barButton(screen, Edit));
    form = dynamic_cast<ColorDetailViewController*>(awaitedForm(screen));
    ASSERT_NE(form, nullptr);
    tapElement(form, "color");
    ASSERT_NE(form->colorPicker(), nullptr);
    EXPECT_EQ(UIColor_Expanded::hexStringValue(form->colorPicker()->selectedColor()), "FF0000");
    form->colorPicker()->setSelectedColor(Color::colorWithRed(0, 0, 1));
    // Cancel discards the picked blue, so name and hex stay as saved.
    form->colorPicker()->cancelButtonPressed();
    settle(100);
    EXPECT_EQ(nameIn(form), "Fire");
    EXPECT_EQ(valueOf(form, "hex").toString(), "FF0000");
    tapElement(form, "color");
    form->colorPicker()->setSelectedColor(Color::colorWithRed(0, 0, 1));
    form->colorPicker()->saveButtonPressed();
    settle(100);
    EXPECT_EQ(nameIn(form), "Fire");
    EXPECT_EQ(valueOf(form, "hex").toString(), "0000FF");
    // Saved under its own name it is no duplicate.
    ASSERT_TRUE(fillAndSave(screen, { { "name", "Fire" } }));
    // Another colour of that name is.
    GestureSynthesizer::tap(barButton(screen, Add));
    // A second "Fire" is refused and the form stays open, so fillAndSave returns false.
    EXPECT_FALSE(fillAndSave(screen, { { "name", "Fire" } }));
    EXPECT_EQ(takeMessages(), QStringList({ "Information|Duplicate Entry." }));
    // The refused form is still open after its alert is taken, so it is closed here; the reload
    // then shows that no second row was stored.
    closeForm(screen);
    reload(screen);
    EXPECT_EQ(titles(screen), QStringList({ "Fire" }));

    // The source menu: the list, then every dictionary but "Base".
    QStringList expected { "#Household" };
    for (const QString& name : UIColor_Expanded::availableColorDictionaries())
        if (name != "Base")
            expected << name;
    EXPECT_EQ(source(screen), expected);
    ASSERT_EQ(source(screen, "Crayon").size(), expected.size());
    // Choosing Crayon turns the screen's title into the dictionary's name and its rows into the
    // dictionary's entries.
    EXPECT_EQ(screen->title(), "Crayon");
    const ColorDictionary* crayon = UIColor_Expanded::colorDictionaryNamed("Crayon");
    EXPECT_EQ(controller->count(), crayon->count());
    const QString first = crayon->entries().first().name;
    EXPECT_EQ(titles(screen).value(0), first);
    ASSERT_TRUE(shot(QString("colours-dictionary-%1.png").arg(GetParam())));

    // Nothing of a dictionary is added, edited or removed.
    screen->setSelectedRow(0);
    // A button the bar lacks gives null and is skipped, so the test passes whether the buttons are
    // missing or do nothing; it checks only that no form or alert appears and the stored rows stay
    // the same.
    const QStringList stored = storedTexts();
    for (int button : { Add, Edit, Remove })
        if (platform::ui::View* view = barButton(screen, button))
            GestureSynthesizer::tap(view);
    settle(100);
    EXPECT_EQ(openedForm(screen), nullptr);
    EXPECT_TRUE(platform::ui::AlertView::visibleAlerts().isEmpty());
    EXPECT_EQ(storedTexts(), stored);

    // A dictionary colour not in the list is added to it; the screen shows the list.
    ASSERT_TRUE(open(screen, first));
    form = dynamic_cast<ColorDetailViewController*>(awaitedForm(screen));
    ASSERT_NE(form, nullptr);
    // An entry that is not yet in the list opens as an Add, with the form filled from the entry
    // and its value upper-cased as hex.
    EXPECT_EQ(controller->lastClickedButton(), BaseDataController::AddAction);
    EXPECT_EQ(nameIn(form), first);
    EXPECT_EQ(valueOf(form, "hex").toString(), crayon->entries().first().value.toUpper());
    ASSERT_TRUE(fillAndSave(screen, {}));
    // After the save the screen goes back to the list's title.
    EXPECT_EQ(screen->title(), "#Household");
    EXPECT_EQ(titles(screen), QStringList({ first, "Fire" })) << "sorted by name";

    // One already in the list is edited there.
    source(screen, "Crayon");
    ASSERT_TRUE(open(screen, first));
    // The same entry, now in the list, opens as an Edit, so saving it raises no duplicate alert.
    EXPECT_EQ(controller->lastClickedButton(), BaseDataController::EditAction);
    ASSERT_NE(awaitedForm(screen), nullptr);
    ASSERT_TRUE(fillAndSave(screen, {}));
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(titles(screen), QStringList({ first, "Fire" })) << "sorted by name";
    ASSERT_TRUE(shot(QString("colours-list-%1.png").arg(GetParam())));
    // Opens the source menu only for the screenshot.
    GestureSynthesizer::tap(barButton(screen, Source));
    settle(100);
    ASSERT_TRUE(shot(QString("colours-menu-%1.png").arg(GetParam())));
}

// Apply writes the selected colour into both the bar and image theme preferences and recolours the
// toolbar.
TEST_P(Colours, ApplyMakesTheSelectedColourTheBarAndImageTheme)
{
    ApplicationScreen* home = household();
    ASSERT_NE(home, nullptr);
    ApplicationScreen* screen = colours(home);
    ASSERT_NE(screen, nullptr);
    KivotabPrefernces* settings = ApplicationState::preferences();
    source(screen, "CSS");
    const QColor before = toolbarColour();

    // Without a selection nothing happens.
    screen->setSelectedRow(-1);
    GestureSynthesizer::tap(barButton(screen, Apply));
    settle(100);
    EXPECT_EQ(settings->bartheme().toString(), "Blue");
    EXPECT_TRUE(near(toolbarColour(), before));

    // A dictionary colour, not in the list, applies as it is.
    auto* controller = controllerOf<ColorDataController>(screen);
    QStringList names;
    for (const ColorDictionary::Entry& entry :
        UIColor_Expanded::colorDictionaryNamed("CSS")->entries())
        names << entry.name;
    // The row index is taken from the dictionary's entry order, which the screen shows unchanged.
    const qint64 at = names.indexOf("orange");
    ASSERT_GE(at, 0);
    screen->setSelectedRow(at);
    GestureSynthesizer::tap(barButton(screen, Apply));
    settle(150);
    // The map holds the colour's values keyed by column id, as its hex entry shows.
    const QVariantMap orange = controller->getDictionaryForColor("orange");
    EXPECT_EQ(settings->imagetheme().toString(), "orange");
    EXPECT_EQ(settings->bartheme().toString(), "orange");
    EXPECT_EQ(settings->imagethemeColor().toMap(), orange);
    EXPECT_EQ(settings->barthemeColor().toMap(), orange);
    EXPECT_EQ(orange.value(DefaultContent::ColorHexColumnId).toString(), "FFA500");
    EXPECT_TRUE(near(toolbarColour(), QColor(0xFF, 0xA5, 0x00)))
        << toolbarColour().name().toStdString();
    // Applying a dictionary colour does not add it to the list.
    EXPECT_TRUE(controller->getColorForName("orange") == nullptr);
}

// Once the colour table is protected, opening the screen, Add and opening a dictionary entry each
// show the same alert, and nothing is stored.
TEST_P(Colours, AProtectedColourTableIsNeitherReadNorWritten)
{
    ApplicationScreen* home = household();
    ASSERT_NE(home, nullptr);
    ApplicationScreen* screen = colours(home);
    ASSERT_NE(screen, nullptr);
    // Saving a first colour creates the table that is then protected.
    GestureSynthesizer::tap(barButton(screen, Add));
    ASSERT_TRUE(fillAndSave(screen, { { "name", "Fire" } }));
    UserTemplate* table = controllerOf<ColorDataController>(screen)->userTemplate();
    // Protection is set on the table model directly and saved, not through a form.
    table->setIsprotected(true);
    ASSERT_TRUE(table->saveUserTemplate());
    const QStringList stored = storedTexts();
    back();

    // takeMessages joins title and message with '|', so the expected text is built the same way.
    const QString said = QStringLiteral("Information|") + ColorDataController::ProtectedList;
    // The screen is reopened from home so that it loads the now protected table.
    ASSERT_TRUE(chooseOption(home, "Colors"));
    screen = top();
    EXPECT_EQ(takeMessages(), QStringList({ said }));
    EXPECT_TRUE(titles(screen).isEmpty());
    GestureSynthesizer::tap(barButton(screen, Add));
    EXPECT_EQ(takeMessages(), QStringList({ said }));
    EXPECT_EQ(openedForm(screen), nullptr);
    // Nor through a dictionary colour.
    source(screen, "CSS");
    ASSERT_TRUE(open(screen, titles(screen).value(0)));
    EXPECT_EQ(takeMessages(), QStringList({ said }));
    EXPECT_EQ(openedForm(screen), nullptr);
    EXPECT_EQ(storedTexts(), stored);
}

// After the store reloads, the colour definition comes from the current context and new colours go
// into the new store.
TEST_P(Colours, TheDefinitionIsFoundAgainAfterTheStoreReloads)
{
    ApplicationScreen* home = household();
    ASSERT_NE(home, nullptr);
    ApplicationScreen* screen = colours(home);
    ASSERT_NE(screen, nullptr);
    auto* controller = controllerOf<ColorDataController>(screen);
    const QString title = controller->getTitle();
    ASSERT_FALSE(title.isEmpty());

    // The load count is read before the reload, so screensTold waits for a newer load and for the
    // screens' posted reloads.
    const int told = loadsTold();
    ApplicationState::cloudStoreManager()->reloadStore();
    ASSERT_TRUE(screensTold(told));
    settle(300);
    // Discards any alerts raised during the reload.
    takeMessages();
    Template* definition = ColorDataController::colorTemplate();
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->managedObjectContext(), KivoLib::currentContext());
    EXPECT_EQ(controller->getTitle(), title);
    // The colours still go into the reloaded store.
    if (top() != screen)
        return;
    GestureSynthesizer::tap(barButton(screen, Add));
    ASSERT_TRUE(fillAndSave(screen, { { "name", "After" } }));
    EXPECT_TRUE(storedTextsHold("After"));
}

// A new database has no tables; viewing its colours makes none, and the first saved colour brings
// in the tables of every system definition.
TEST_P(Colours, ADatabaseWithoutTablesGetsTheDefaultDefinitionsWithItsFirstColour)
{
    // After launch the top screen is the Databases list.
    ApplicationScreen* databases = top();
    ASSERT_TRUE(addDatabase(databases, "Empty", "Nothing yet"));
    ASSERT_TRUE(open(databases, "Empty"));
    ApplicationScreen* home = top();
    const QString databaseId = ApplicationState::database()->id().toString();
    ASSERT_TRUE(UserTemplate::getUserTemplates(databaseId).isEmpty());
    const QStringList stored = storedTexts();
    ApplicationScreen* screen = colours(home);
    ASSERT_NE(screen, nullptr);
    // Looking, at the list and at a dictionary, makes no table.
    source(screen, "Crayon");
    back();
    screen = colours(home);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(UserTemplate::getUserTemplates(databaseId).isEmpty());
    EXPECT_EQ(storedTexts(), stored);

    // The first colour saved, here one of a dictionary, brings them.
    const QString first = UIColor_Expanded::colorDictionaryNamed("Crayon")->entries().first().name;
    source(screen, "Crayon");
    ASSERT_TRUE(open(screen, first));
    ASSERT_NE(awaitedForm(screen), nullptr);
    // Opening the form alone still makes no table.
    EXPECT_TRUE(UserTemplate::getUserTemplates(databaseId).isEmpty());
    ASSERT_TRUE(fillAndSave(screen, {}));
    // The list's title is the new database's name with a leading '#'.
    EXPECT_EQ(screen->title(), "#Empty");
    EXPECT_EQ(titles(screen), QStringList({ first }));
    // Counts the definitions marked as system; with three such, three tables are expected.
    int system = 0;
    for (Template* definition : Template::getTemplates())
        system += definition->issystem().toBool() ? 1 : 0;
    const QList<UserTemplate*> tables = UserTemplate::getUserTemplates(databaseId);
    EXPECT_EQ(tables.size(), system);
    // Exactly one of those tables uses the colour list definition.
    EXPECT_EQ(std::count_if(tables.cbegin(), tables.cend(),
                  [](UserTemplate* table) {
                      return table->template_id().toString() == DefaultContent::ColorListTemplateId;
                  }),
        1);
    // The next colours go into the same table.
    GestureSynthesizer::tap(barButton(screen, Add));
    ASSERT_TRUE(fillAndSave(screen, { { "name", "Moss" } }));
    back();
    ASSERT_NE(colours(home), nullptr);
    EXPECT_EQ(titles(top()).size(), 2);
    EXPECT_EQ(UserTemplate::getUserTemplates(databaseId).size(), system);
}

// The tile layout comes from the colour definition before any table exists, and a refused or
// closed form leaves no table behind.
TEST_P(Colours, ANewColourThatIsNotSavedMakesNoTableAndTheListKeepsItsLayout)
{
    ApplicationScreen* home = household();
    ASSERT_NE(home, nullptr);
    const QString databaseId = ApplicationState::database()->id().toString();
    ApplicationScreen* screen = colours(home);
    ASSERT_NE(screen, nullptr);
    // The list is laid out by the colour definition all the same.
    auto* controller = controllerOf<ColorDataController>(screen);
    // The expected tiles per row are derived from the definition's tile columns, the same way the
    // grid derives them.
    const unsigned perRow = GenericTemplateDataController::tilesPerRow(
        ColorDataController::colorTemplate()->tilescolumns());
    EXPECT_EQ(controller->ipadColumns(), perRow);
    GestureSynthesizer::tap(barButton(screen, Add));
    ASSERT_NE(awaitedForm(screen), nullptr);
    // Refused for want of a name: nothing is stored, the table neither.
    EXPECT_FALSE(fillAndSave(screen, {}));
    EXPECT_EQ(takeMessages().size(), 1);
    closeForm(screen);
    // Still only the database's own table.
    EXPECT_EQ(UserTemplate::getUserTemplates(databaseId).size(), 1);
    // Nor when the form is closed.
    GestureSynthesizer::tap(barButton(screen, Add));
    ASSERT_NE(awaitedForm(screen), nullptr);
    closeForm(screen);
    EXPECT_EQ(UserTemplate::getUserTemplates(databaseId).size(), 1);
    // The controller still has no table after the form is closed.
    EXPECT_EQ(controller->userTemplate(), nullptr);

    GestureSynthesizer::tap(barButton(screen, Add));
    ASSERT_TRUE(fillAndSave(screen, { { "name", "Fern" } }));
    EXPECT_EQ(titles(screen), QStringList({ "Fern" }));
    EXPECT_EQ(controller->ipadColumns(), perRow);
}

// The nearest name replaces only an empty or blank name, or a name that still equals the previous
// proposal.
TEST_P(Colours, TheNearestNameFillsOnlyAnEmptyNameOrItsLastProposal)
{
    ApplicationScreen* home = household();
    ASSERT_NE(home, nullptr);
    ApplicationScreen* screen = colours(home);
    ASSERT_NE(screen, nullptr);
    GestureSynthesizer::tap(barButton(screen, Add));
    auto* form = dynamic_cast<ColorDetailViewController*>(awaitedForm(screen));
    ASSERT_NE(form, nullptr);
    // Opens the picker, sets the colour and saves it; an ASSERT inside returns only from the
    // lambda.
    const auto pick = [&](const Color& colour) {
        tapElement(form, "color");
        ASSERT_NE(form->colorPicker(), nullptr);
        form->colorPicker()->setSelectedColor(colour);
        form->colorPicker()->saveButtonPressed();
        settle(100);
    };
    // Components are fractions of 255, so the hex field reads "2E8B57".
    const Color sea = Color::colorWithRed(0x2E / 255.0, 0x8B / 255.0, 0x57 / 255.0);
    const Color red = Color::colorWithRed(1, 0, 0);
    const Color blue = Color::colorWithRed(0, 0, 1);
    // These preconditions make the checks meaningful: "Leaf" is not sea's proposal, and red and
    // blue propose different names, so a changed name shows the proposal was followed.
    ASSERT_NE(UIColor_Expanded::closestColorName(sea), "Leaf");
    ASSERT_NE(UIColor_Expanded::closestColorName(red), UIColor_Expanded::closestColorName(blue));

    // A typed name stays whatever colour is chosen.
    typeName(form, "Leaf");
    pick(sea);
    EXPECT_EQ(nameIn(form), "Leaf");
    EXPECT_EQ(valueOf(form, "hex").toString(), "2E8B57");
    ASSERT_TRUE(shot(QString("colours-typed-name-kept-%1.png").arg(GetParam())));

    // An emptied name takes the proposal, and the next while it is still the proposal.
    typeName(form, "");
    pick(red);
    EXPECT_EQ(nameIn(form), UIColor_Expanded::closestColorName(red));
    // The name still equals red's proposal, so blue's proposal replaces it.
    pick(blue);
    EXPECT_EQ(nameIn(form), UIColor_Expanded::closestColorName(blue));
    // Changed by the user it is his again.
    typeName(form, "Sky");
    pick(red);
    EXPECT_EQ(nameIn(form), "Sky");
    // Blanks are no name.
    typeName(form, "  ");
    pick(sea);
    EXPECT_EQ(nameIn(form), UIColor_Expanded::closestColorName(sea));

    typeName(form, "Leaf");
    // An empty map saves the typed "Leaf" unchanged.
    ASSERT_TRUE(fillAndSave(screen, {}));
    EXPECT_EQ(titles(screen), QStringList({ "Leaf" }));

    // An edit keeps the row's name as well.
    screen->setSelectedRow(0);
    GestureSynthesizer::tap(barButton(screen, Edit));
    form = dynamic_cast<ColorDetailViewController*>(awaitedForm(screen));
    ASSERT_NE(form, nullptr);
    pick(red);
    EXPECT_EQ(nameIn(form), "Leaf");
    EXPECT_EQ(valueOf(form, "hex").toString(), "FF0000");
}

// Even when the colour definition gains a fourth column, the form binds only the name, value and
// hex columns.
TEST_P(Colours, TheFormShowsOnlyTheThreeColourColumns)
{
    // The extra text column is added to the definition before the screen is opened, so the
    // controller loads it.
    TemplateColumn* notes = TemplateColumn::add(DefaultContent::ColorListTemplateId);
    ASSERT_NE(notes, nullptr);
    notes->setName("Notes");
    notes->setType(TypeConstants::Text);
    notes->setLength(40);
    notes->setOrder(9);
    ASSERT_TRUE(notes->saveTemplateColumn());
    ApplicationScreen* home = household();
    ASSERT_NE(home, nullptr);
    ApplicationScreen* screen = colours(home);
    ASSERT_NE(screen, nullptr);
    // The controller sees all four columns, including Notes.
    ASSERT_EQ(controllerOf<ColorDataController>(screen)->Columns().size(), 4);
    GestureSynthesizer::tap(barButton(screen, Add));
    QuickDetailViewController* form = awaitedForm(screen);
    ASSERT_NE(form, nullptr);
    // Collects the non-empty "property:columnId" binds, the form that element() matches by suffix.
    QStringList binds;
    for (const auto& item : form->root()->sections().first()->elements())
        if (!item->bind().isEmpty())
            binds << item->bind();
    EXPECT_EQ(binds,
        QStringList({ "textValue:" + DefaultContent::ColorNameColumnId,
            "value:" + DefaultContent::ColorValueColumnId,
            "value:" + DefaultContent::ColorHexColumnId }));
}

// "tablet" and "phone" are the model names that AppTest::SetUp passes to selectModel.
INSTANTIATE_TEST_SUITE_P(Devices, Colours, ::testing::Values("tablet", "phone"));

} // namespace
} // namespace e2e
