/*
 * Turns a ChangeSet into compact JSON and parses it back, and maps sequence numbers to file names.
 * toJson writes the top-level members and one object per change; it leaves out values for
 * deletions and omits machine and restated when they are unset. fromJson checks the format and the
 * required members and rejects the whole set at the first bad change. fileName and
 * sequenceOfFileName invert each other for positive sequences of up to twelve digits.
 */
#include "platform/coredata/ChangeSet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace platform::coredata {

namespace {

const QString FormatKey = QStringLiteral("format");
const QString PeerKey = QStringLiteral("peer");
const QString SequenceKey = QStringLiteral("sequence");
const QString TimeKey = QStringLiteral("time");
const QString ChangesKey = QStringLiteral("changes");
const QString MachineKey = QStringLiteral("machine");
const QString RestatedKey = QStringLiteral("restated");
const QString KindKey = QStringLiteral("kind");
const QString EntityKey = QStringLiteral("entity");
const QString ObjectKey = QStringLiteral("object");
const QString VersionKey = QStringLiteral("version");
const QString ValuesKey = QStringLiteral("values");

QString kindName(ChangeSet::Change::Kind kind)
{
    switch (kind) {
    case ChangeSet::Change::Kind::Insert:
        return QStringLiteral("insert");
    case ChangeSet::Change::Kind::Update:
        return QStringLiteral("update");
    case ChangeSet::Change::Kind::Delete:
        return QStringLiteral("delete");
    }
    // Reached only for a value outside the three kinds. The empty name it gives is never matched
    // by kindOfName, which tries only those three.
    return {};
}

std::optional<ChangeSet::Change::Kind> kindOfName(const QString& name)
{
    // Looks names up through kindName so the two directions stay in step: "update" gives Update,
    // and any other text gives nullopt.
    for (auto kind : { ChangeSet::Change::Kind::Insert, ChangeSet::Change::Kind::Update,
             ChangeSet::Change::Kind::Delete }) {
        if (kindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

} // namespace

QByteArray ChangeSet::toJson() const
{
    QJsonArray list;
    for (const Change& change : changes) {
        QJsonObject item { { KindKey, kindName(change.kind) }, { EntityKey, change.entity },
            { ObjectKey, change.object }, { VersionKey, change.version } };
        // Deletions carry no values member at all.
        if (change.kind != Change::Kind::Delete)
            item.insert(ValuesKey, change.values);
        list.append(item);
    }
    QJsonObject root { { FormatKey, Format }, { PeerKey, peer }, { SequenceKey, sequence },
        { TimeKey, time }, { ChangesKey, list } };
    // The optional members are written only when set, so a set without them matches the plain
    // format.
    if (!machine.isEmpty())
        root.insert(MachineKey, machine);
    if (restated)
        root.insert(RestatedKey, true);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<ChangeSet> ChangeSet::fromJson(const QByteArray& json, QString* problem)
{
    auto fail = [problem](const QString& why) -> std::optional<ChangeSet> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString());
    // A top-level array or other non-object gives an empty object here, which then fails the
    // format check.
    const QJsonObject root = document.object();
    // toInt gives 0 for a missing or non-numeric member, so only a format equal to Format passes.
    if (root.value(FormatKey).toInt() != Format)
        return fail(QStringLiteral("unknown format"));
    ChangeSet set;
    set.peer = root.value(PeerKey).toString();
    // toInteger gives 0 for a missing member, and the check below rejects it along with negative
    // sequences.
    set.sequence = root.value(SequenceKey).toInteger();
    set.time = root.value(TimeKey).toDouble();
    set.machine = root.value(MachineKey).toString();
    set.restated = root.value(RestatedKey).toBool();
    if (set.peer.isEmpty() || set.sequence <= 0 || !root.value(ChangesKey).isArray())
        return fail(QStringLiteral("no peer, sequence or changes"));
    for (const QJsonValue& value : root.value(ChangesKey).toArray()) {
        const QJsonObject item = value.toObject();
        const auto kind = kindOfName(item.value(KindKey).toString());
        Change change;
        change.entity = item.value(EntityKey).toString();
        change.object = item.value(ObjectKey).toString();
        change.version = item.value(VersionKey).toDouble();
        // A missing values member becomes an empty object, so a deletion parses with no values.
        change.values = item.value(ValuesKey).toObject();
        // One bad change fails the whole set, and no partial set is returned.
        if (!kind || change.entity.isEmpty() || change.object.isEmpty())
            return fail(QStringLiteral("a change without kind, entity or object"));
        change.kind = *kind;
        set.changes.append(change);
    }
    return set;
}

QString ChangeSet::fileName(qint64 sequence)
{
    // Zero-padded to twelve digits, so 7 gives "000000000007.json" and the names sort in sequence
    // order as text.
    return QStringLiteral("%1.json").arg(sequence, 12, 10, QLatin1Char('0'));
}

std::optional<qint64> ChangeSet::sequenceOfFileName(const QString& name)
{
    // Exactly twelve digits followed by .json are required, so hidden aside files and every other
    // name give nullopt.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{12})\\.json$"));
    const auto match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 sequence = match.captured(1).toLongLong();
    // "000000000000.json" matches the pattern but is rejected, because sequences start at 1.
    return sequence > 0 ? std::optional<qint64>(sequence) : std::nullopt;
}

} // namespace platform::coredata
