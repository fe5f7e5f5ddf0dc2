/*
 * Builds and runs the add/edit form for one row of a user-defined table. createFields walks the
 * column definitions that the calling data controller exposes through RowFormDataController and
 * adds one bound element per column, picking the element from the column's type name. When
 * DeviceHelper::isIPHONE() is true it also adds a caption row above most fields, and it adds a
 * reminder picker after date columns that ask for one. Every element binds as "property:columnId",
 * which ties saved values back to their columns. Save passes the form's values through
 * keepUnchangedDates to the calling data controller. cloudStoreLoaded compares the row's
 * modification time with the one recorded in loadData to decide whether to reload the open form
 * when the store changes.
 */
#include "forms/GenericTemplateDetailViewController.h"

#include "forms/FormAutoEntryElement.h"
#include "forms/FormBooleanElement.h"
#include "forms/FormDateTimeInlineElement.h"
#include "forms/FormDecimalElement.h"
#include "forms/FormEntryElement.h"
#include "forms/FormLabelElement.h"
#include "forms/FormMultilineElement.h"
#include "forms/FormRadioElement.h"
#include "forms/FormRootElement.h"
#include "forms/FormSection.h"
#include "forms/FormTableView.h"
#include "forms/RowFormDataController.h"
#include "grid/BaseDataController.h"
#include "grid/Parent.h"
#include "grid/RowObject.h"
#include "model/Rows.h"
#include "model/TemplateColumn.h"
#include "model/TypeConstants.h"
#include "platform/Date.h"
#include "platform/MutableDictionary.h"
#include "style/Theme.h"
#include "utilities/data/OrderedDictionary.h"
#include "utilities/shell/DeviceHelper.h"
#include "utilities/text/KivoNumber.h"
#include "utilities/text/LocalizedStrings.h"
#include "widgets/UIImage_Theme.h"

#include <QPointer>

namespace {

// Image names resolved through imageNamed and its cache. kEmptyImage replaces the type image on
// elements whose name and type image sit on a separate caption row (isIPHONE).
const QString kEmptyImage = QStringLiteral("empty");
const QString kReminderImage = QStringLiteral("reminderd");
const QString kLockImage = QStringLiteral("passwordlock");
const QString kUnlockImage = QStringLiteral("passwordunlock");
// Width and height of the editing popup that createMultiLineTextField gives multi-line text
// fields.
const QSizeF kMultilinePopupSize(600, 300);

QString idOf(const TemplateColumn* column)
{
    return column->id().toString();
}

QString nameOf(const TemplateColumn* column)
{
    return column->name().toString();
}

// Builds the bind string "property:key". For example, property "textValue" with column id "abc"
// gives "textValue:abc".
QString bindFor(const QString& property, const QString& key)
{
    return property + u':' + key;
}

// Null when the element is not a FormLabelElement; decorate then returns without changing
// anything.
FormLabelElement* asLabel(FormElement* element)
{
    return qobject_cast<FormLabelElement*>(element);
}

} // namespace

GenericTemplateDetailViewController::GenericTemplateDetailViewController(QObject* parent)
    : CloudDetailViewController(parent)
{
}

GenericTemplateDetailViewController::~GenericTemplateDetailViewController() = default;

// Returns a fresh, empty root tagged with this class's name; it holds no sections yet.
std::shared_ptr<FormRootElement> GenericTemplateDetailViewController::createForm()
{
    auto form = std::make_shared<FormRootElement>();
    form->setControllerName(QStringLiteral("GenericTemplateDetailViewController"));
    return form;
}

// Stored keys of the reminder choices. createReminderField pairs them by index with its localized
// labels and images, so the order here must match theirs. first() is the value written into a row
// that has no reminder yet.
const QStringList& GenericTemplateDetailViewController::reminderKeys()
{
    // The reminder scheduler reads these words; they are never translated.
    static const QStringList keys { QStringLiteral("None"), QStringLiteral("Once"),
        QStringLiteral("Daily"), QStringLiteral("Weekly"), QStringLiteral("Monthly"),
        QStringLiteral("Yearly") };
    return keys;
}

// Fetches the themed image the first time a name is asked for and keeps it in m_images under that
// name, so each name is looked up once.
platform::ui::Image GenericTemplateDetailViewController::imageNamed(const QString& name)
{
    auto found = m_images.constFind(name);
    if (found == m_images.constEnd())
        found = m_images.insert(name, UIImage_Theme::themedimageNamed(name));
    return *found;
}

// Cached under "type:" plus the type name, which keeps type images apart from plain image names in
// the same map. The first column of a type supplies the image that every later column of that type
// gets.
platform::ui::Image GenericTemplateDetailViewController::typeImageOf(const TemplateColumn* column)
{
    const QString key = QStringLiteral("type:") + column->typeName();
    auto found = m_images.constFind(key);
    if (found == m_images.constEnd())
        found = m_images.insert(key, column->typeImage());
    return *found;
}

// Null when there is no calling data controller or it is not a RowFormDataController; callers then
// treat the table as having no columns.
RowFormDataController* GenericTemplateDetailViewController::rowSource() const
{
    return dynamic_cast<RowFormDataController*>(callingDataController());
}

// On isIPHONE the label gets an empty title and the empty image, because createHeader already
// shows the name and type image above it. Elsewhere it gets the column name and type image. With
// placeholder set, entry elements also show the column name as placeholder text; list fields pass
// false.
void GenericTemplateDetailViewController::decorate(
    FormElement* element, TemplateColumn* column, bool placeholder)
{
    FormLabelElement* label = asLabel(element);
    if (!label)
        return;
    if (DeviceHelper::isIPHONE()) {
        label->setTitle(QString());
        label->setImage(imageNamed(kEmptyImage));
    } else {
        label->setTitle(nameOf(column));
        label->setImage(typeImageOf(column));
    }
    if (placeholder)
        if (auto* entry = qobject_cast<FormEntryElement*>(element))
            entry->setPlaceholder(nameOf(column));
}

// Needs root() to be set and returns without it. The title joins the parent table's name and the
// add/edit prefix: table "Expenses" with prefix "P" gives "Expenses - P".
void GenericTemplateDetailViewController::createFields()
{
    FormRootElement* form = root();
    if (!form)
        return;
    // The table name comes from the calling screen's parent link; any missing step leaves it empty
    // and the title then starts with " - ".
    QString tableName;
    if (BaseViewController* screen = callingScreen())
        if (const std::shared_ptr<Parent> link = screen->parentLink())
            if (QObject* table = RowObject::object(link->data))
                tableName = table->property("name").toString();
    const QString title = QStringLiteral("%1 - %2").arg(tableName, getAddEditPrefix());
    form->setGrouped(true);
    form->setTitle(title);
    setTitle(title);

    auto section = std::make_shared<FormSection>();
    form->addSection(section);
    RowFormDataController* source = rowSource();
    // Without a row source the loop sees no columns, and the form holds only what addSaveSection
    // adds.
    const Rows::Columns columns = source ? source->Columns() : Rows::Columns();
    const bool phone = DeviceHelper::isIPHONE();
    // Null columns are skipped, and a type that matches no branch adds no field.
    for (TemplateColumn* column : columns) {
        if (!column)
            continue;
        const QString type = column->typeName();
        // On isIPHONE fields get no title, since the caption row from createHeader carries the
        // name.
        const QString elementTitle = phone ? QString() : nameOf(column);
        if (type == TypeConstants::Text || type == TypeConstants::Link
            || type == TypeConstants::Protected) {
            createHeader(column, section.get());
            // A protected value is always masked: never shown in clear or offered as a
            // completion.
            if (column->autocomplete().toBool() && type != TypeConstants::Protected)
                createAutoEntryField(column, elementTitle, section.get(), source);
            else
                createTextField(column, elementTitle, section.get());
        } else if (type == TypeConstants::BigText) {
            createHeader(column, section.get());
            createMultiLineTextField(column, elementTitle, section.get());
        } else if (TypeConstants::isNumber(type)) {
            createHeader(column, section.get());
            createNumberField(column, elementTitle, section.get());
        } else if (TypeConstants::isBoolean(type)) {
            // Boolean fields keep their title on every device and get no caption row.
            createBooelanField(column, nameOf(column), section.get());
        } else if (type == TypeConstants::Date) {
            createHeader(column, section.get());
            createDateField(column, elementTitle, section.get());
        } else if (type == TypeConstants::DateTime) {
            createHeader(column, section.get());
            createDateTimeField(column, elementTitle, section.get());
        } else if (type == TypeConstants::Time) {
            createHeader(column, section.get());
            createTimeField(column, elementTitle, section.get());
        } else if (TypeConstants::isList(type)) {
            createHeader(column, section.get());
            createListField(column, elementTitle, section.get());
        }
        // The reminder picker follows its date field in the section. popupContentSize counts it as
        // an extra row under the same condition.
        if (TypeConstants::isDate(type) && column->reminder().toBool())
            createReminderField(column, section.get());
    }

    addSaveSection(*form);
}

// Adds a caption row with the column name and type image only when isIPHONE; elsewhere it returns
// null and adds nothing, because the field carries its own title.
FormElement* GenericTemplateDetailViewController::createHeader(
    TemplateColumn* column, FormSection* section)
{
    if (!DeviceHelper::isIPHONE())
        return nullptr;
    auto caption = FormLabelElement::initWithTitle(nameOf(column), QVariant());
    caption->setImage(typeImageOf(column));
    section->addElement(caption);
    return caption.get();
}

// Text entry bound to textValue. A protected type starts masked and shows the lock image, and
// tapping the image toggles masking through lockUnlock. The QPointer stops a callback that
// outlives this controller from calling into it.
FormElement* GenericTemplateDetailViewController::createTextField(
    TemplateColumn* column, const QString& title, FormSection* section)
{
    auto entry = FormEntryElement::initWithTitle(title, QString());
    entry->setBind(bindFor(QStringLiteral("textValue"), idOf(column)));
    decorate(entry.get(), column, true);
    if (TypeConstants::isProtected(column->typeName())) {
        entry->setSecureTextEntry(true);
        setLockUnlockImage(entry.get());
        QPointer<GenericTemplateDetailViewController> self(this);
        entry->onImageSelected = [self](FormElement* element) {
            if (self)
                self->lockUnlock(element);
        };
    }
    section->addElement(entry);
    return entry.get();
}

// Completions are the column's distinct existing values as text, read once when the field is
// built, so values added later are not offered until the form is built again. With no data
// controller the list is empty. The completion colour follows the current style's image colour
// when a style is set.
FormElement* GenericTemplateDetailViewController::createAutoEntryField(TemplateColumn* column,
    const QString& title, FormSection* section, RowFormDataController* dataController)
{
    auto entry = FormAutoEntryElement::initWithTitle(title, QString());
    entry->setBind(bindFor(QStringLiteral("textValue"), idOf(column)));
    decorate(entry.get(), column, true);
    QStringList values;
    if (dataController)
        for (const QVariant& value : dataController->getAutoCompleteValues(idOf(column)))
            values << value.toString();
    entry->setAutoCompleteValues(values);
    if (Theme* style = currentStyle())
        entry->autoCompleteColor = style->imageColor();
    section->addElement(entry);
    return entry.get();
}

FormElement* GenericTemplateDetailViewController::createMultiLineTextField(
    TemplateColumn* column, const QString& title, FormSection* section)
{
    auto entry = FormMultilineElement::initWithTitle(title, QString());
    entry->setBind(bindFor(QStringLiteral("textValue"), idOf(column)));
    decorate(entry.get(), column, true);
    entry->popupSize = kMultilinePopupSize;
    section->addElement(entry);
    return entry.get();
}

// Decimal entry bound to numberValue. Fraction digits follow the column precision with negatives
// clamped to 0, so precision -1 gives 0 digits and 2 gives 2. Currency types get the currency
// symbol as suffix.
FormElement* GenericTemplateDetailViewController::createNumberField(
    TemplateColumn* column, const QString& title, FormSection* section)
{
    auto entry = FormDecimalElement::initWithTitle(title, QVariant());
    entry->setBind(bindFor(QStringLiteral("numberValue"), idOf(column)));
    decorate(entry.get(), column, true);
    entry->setFractionDigits(qulonglong(qMax(0, ModelRegistry::intValue(column->precision()))));
    if (TypeConstants::isCurrency(column->typeName()))
        entry->setSuffix(KivoNumber::getCurrencySymbol());
    section->addElement(entry);
    return entry.get();
}

FormElement* GenericTemplateDetailViewController::createBooelanField(
    TemplateColumn* column, const QString& title, FormSection* section)
{
    auto flag = FormBooleanElement::initWithTitle(title, false);
    flag->setBind(bindFor(QStringLiteral("boolValue"), idOf(column)));
    flag->setImage(typeImageOf(column));
    section->addElement(flag);
    return flag.get();
}

// Shared by the date, date-time and time fields, which differ only in mode. All of them bind to
// dateValue and start at the current moment.
FormElement* GenericTemplateDetailViewController::createDateElement(
    TemplateColumn* column, const QString& title, FormSection* section, int mode)
{
    auto date = FormDateTimeInlineElement::initWithTitle(title, QDateTime::currentDateTime(), mode);
    date->setBind(bindFor(QStringLiteral("dateValue"), idOf(column)));
    decorate(date.get(), column, true);
    section->addElement(date);
    return date.get();
}

FormElement* GenericTemplateDetailViewController::createDateField(
    TemplateColumn* column, const QString& title, FormSection* section)
{
    return createDateElement(column, title, section, FormDateTimeInlineElement::Date);
}

FormElement* GenericTemplateDetailViewController::createDateTimeField(
    TemplateColumn* column, const QString& title, FormSection* section)
{
    return createDateElement(column, title, section, FormDateTimeInlineElement::DateAndTime);
}

FormElement* GenericTemplateDetailViewController::createTimeField(
    TemplateColumn* column, const QString& title, FormSection* section)
{
    return createDateElement(column, title, section, FormDateTimeInlineElement::Time);
}

// Items come from listvalues split on commas without trimming: "a, b" gives "a" and " b", and an
// empty string gives one empty item. Nothing starts selected (-1), and no placeholder is set.
FormElement* GenericTemplateDetailViewController::createListField(
    TemplateColumn* column, const QString& title, FormSection* section)
{
    QVariantList items;
    for (const QString& item : column->listvalues().toString().split(u','))
        items << item;
    auto list = FormRadioElement::initWithItems(items, -1, title);
    list->setBind(bindFor(QStringLiteral("selectedItem"), idOf(column)));
    decorate(list.get(), column, false);
    section->addElement(list);
    return list.get();
}

// Radio picker of reminder frequency, bound to selectedValue under Rows::reminderKey of the column
// id. The choices map each key from reminderKeys to the localized label at the same index, with
// one image per choice, so the keys, labels and images must stay the same length and in the same
// order.
FormElement* GenericTemplateDetailViewController::createReminderField(
    TemplateColumn* column, FormSection* section)
{
    const bool phone = DeviceHelper::isIPHONE();
    if (phone) {
        auto caption = FormLabelElement::initWithTitle(LocalizedStrings::Reminder(), QVariant());
        caption->setImage(imageNamed(kReminderImage));
        section->addElement(caption);
    }
    const QStringList labels { LocalizedStrings::None(), LocalizedStrings::Once(),
        LocalizedStrings::Daily(), LocalizedStrings::Weekly(), LocalizedStrings::Monthly(),
        LocalizedStrings::Yearly() };
    OrderedDictionary choices;
    for (qsizetype i = 0; i < labels.size(); ++i)
        choices.setObject(reminderKeys().at(i), labels.at(i));
    const QStringList images { QStringLiteral("reminderd"), QStringLiteral("reminderonced"),
        QStringLiteral("reminderdailyd"), QStringLiteral("reminderweeklyd"),
        QStringLiteral("remindermonthlyd"), QStringLiteral("reminderyearlyd") };
    auto reminder = FormRadioElement::initWithDict(
        choices, -1, phone ? QString() : LocalizedStrings::Reminder(), images);
    const QString key = Rows::reminderKey(idOf(column));
    reminder->setBind(bindFor(QStringLiteral("selectedValue"), key));
    reminder->setImage(imageNamed(phone ? kEmptyImage : kReminderImage));
    // An untouched reminder shows and saves None.
    const QVariant row = currentRow();
    if (row.canConvert<platform::MutableDictionary>()) {
        platform::MutableDictionary values = row.value<platform::MutableDictionary>();
        if (!values.value(key).isValid() || values.value(key).isNull())
            values.setValue(key, reminderKeys().first());
    }
    // Index 0 is selected when the picker is built, whatever reminder the row holds.
    reminder->setSelected(0);
    section->addElement(reminder);
    return reminder.get();
}

// Sets the lock image while the entry is masked and the unlock image while it is shown; other
// elements are ignored.
void GenericTemplateDetailViewController::setLockUnlockImage(FormElement* element)
{
    auto* entry = qobject_cast<FormEntryElement*>(element);
    if (!entry)
        return;
    entry->setImage(imageNamed(entry->isSecureTextEntry() ? kLockImage : kUnlockImage));
}

// Runs from the image tap of a protected entry. It flips masking, swaps the image to match and
// reloads only that cell so the change shows; without a table view only the element's state
// changes.
void GenericTemplateDetailViewController::lockUnlock(FormElement* element)
{
    auto* entry = qobject_cast<FormEntryElement*>(element);
    if (!entry)
        return;
    entry->setSecureTextEntry(!entry->isSecureTextEntry());
    setLockUnlockImage(entry);
    if (FormTableView* table = formTableView())
        table->reloadCellForElements({ entry });
}

QVariantMap GenericTemplateDetailViewController::keepUnchangedDates(const QVariantMap& values) const
{
    // The date element keeps milliseconds; a stored moment with finer fractions that the
    // user left alone goes back as stored, so an unchanged row is written unchanged.
    RowFormDataController* source = rowSource();
    const QVariant row = currentRow();
    // With no row source, or a row that is not a dictionary, there is nothing to compare against
    // and values come back unchanged.
    if (!source || !row.canConvert<platform::MutableDictionary>())
        return values;
    const platform::MutableDictionary original = row.value<platform::MutableDictionary>();
    QVariantMap kept = values;
    // Only date-typed columns are checked, and only when the row held a platform::Date there and
    // the new values contain the key. The stored variant goes back in when it is valid and its
    // QDateTime equals the edited one.
    for (const TemplateColumn* column : source->Columns()) {
        if (!column || !TypeConstants::isDate(column->typeName()))
            continue;
        const QString key = idOf(column);
        const QVariant before = original.value(key);
        if (!before.canConvert<platform::Date>() || !kept.contains(key))
            continue;
        const platform::Date stored = before.value<platform::Date>();
        if (stored.isValid() && kept.value(key).toDateTime() == stored.toDateTime())
            kept.insert(key, before);
    }
    return kept;
}

// False when there is no calling data controller; otherwise whatever the controller's saveRow
// returns.
bool GenericTemplateDetailViewController::Save(const QVariantMap& values)
{
    BaseDataController* controller = callingDataController();
    if (!controller)
        return false;
    return controller->saveRow(QVariant(keepUnchangedDates(values)));
}

// One row per non-null column plus one per reminder picker, so three columns, one of them a date
// with a reminder, give 4 rows. The width is always DefaultPopupWidth.
QSizeF GenericTemplateDetailViewController::popupContentSize() const
{
    unsigned rows = 0;
    if (RowFormDataController* source = rowSource()) {
        for (const TemplateColumn* column : source->Columns()) {
            if (!column)
                continue;
            ++rows;
            if (TypeConstants::isDate(column->typeName()) && column->reminder().toBool())
                ++rows;
        }
    }
    return QSizeF(DefaultPopupWidth, calculateHeight(rows));
}

// Records the row's modification time before the base load, so cloudStoreLoaded can tell a changed
// row from the same one. With no time, the previous timestamp stays.
void GenericTemplateDetailViewController::loadData(const QVariant& record)
{
    if (BaseDataController* controller = callingDataController())
        if (const std::optional<double> stamp = modificationTime(controller->detailRowInAction()))
            setTimestamp(*stamp);
    QuickDetailViewController::loadData(record);
}

// Acts only while an Edit action is open. A row gone from the store closes the form, unless the
// source reports the row away with its store. A readable row refreshes the controller's extra
// data. If its modification time differs from the one loaded, the fields reload and are enabled.
// If the time is equal or missing, only the current row is replaced, without reloading the fields.
void GenericTemplateDetailViewController::cloudStoreLoaded()
{
    BaseDataController* controller = callingDataController();
    if (!controller || controller->lastClickedButton() != BaseDataController::EditAction)
        return;
    const QVariant record = controller->detailRowInAction();
    auto* row = qobject_cast<Rows*>(RowObject::object(record));
    RowFormDataController* source = rowSource();
    if (!row) {
        // A row away with its store is not a row deleted: what was typed waits for it.
        if (!source || !source->isRowOfEditFormAway())
            closeForVanishedRecord();
        return;
    }
    // Without a source an empty map is used, which still counts as readable.
    const std::optional<QVariantMap> read
        = source ? row->decodeData(source->Columns(), source->secret()) : QVariantMap();
    // A row that does not read here (its table protected meanwhile under a password not
    // given yet) leaves the form as it is: what was typed waits for the password.
    if (!read)
        return;
    const QVariantMap& values = *read;
    controller->setExtraData(values);
    const std::optional<double> stamp = modificationTime(record);
    if (stamp && *stamp != timestamp()) {
        loadData(values);
        EnableDisable(true);
        return;
    }
    setCurrentRow(asMutableRecord(values));
}
