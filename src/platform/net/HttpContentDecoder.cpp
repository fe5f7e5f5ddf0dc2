#include "platform/net/HttpContentDecoder.h"

#include "platform/net/HttpAnswerReader.h"

#include <QByteArrayList>

#include <zlib.h>

namespace platform::net {

const QByteArray HttpContentDecoder::AcceptedCodings = QByteArrayLiteral("gzip, deflate");

namespace {

enum class Coding { Gzip, Deflate };

constexpr int GzipWindowBits = 16 + MAX_WBITS;
constexpr int BareDeflateWindowBits = -MAX_WBITS;

// zlib reads at most this much at a time (its counters are 32 bits wide).
constexpr qsizetype MaximumStep = 1 << 30;
constexpr qsizetype OutputStep = 64 * 1024;

QString undecodableText(const QByteArray& coding, const QString& detail)
{
    return QStringLiteral("The server's answer could not be decompressed (%1: %2).")
        .arg(QString::fromLatin1(coding), detail);
}

// A zlib stream begins with two bytes that name deflate and check each other.
bool hasZlibHeader(const QByteArray& bytes)
{
    if (bytes.size() < 2)
        return false;
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    return (first & 0x0f) == Z_DEFLATED && ((first << 8) | second) % 31 == 0;
}

bool hasGzipMagic(const char* bytes, qsizetype size)
{
    return size >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f
        && static_cast<unsigned char>(bytes[1]) == 0x8b;
}

// Inflates data in zlib's framing for the window bits: gzip, zlib or bare deflate. A gzip
// body may hold several members one after the other.
bool inflateAll(int windowBits, const QByteArray& name, const QByteArray& in, qint64 maxBytes,
    QByteArray* out, QString* error)
{
    z_stream stream {};
    if (inflateInit2(&stream, windowBits) != Z_OK) {
        *error = undecodableText(name, QStringLiteral("no memory"));
        return false;
    }
    const auto* next = reinterpret_cast<const Bytef*>(in.constData());
    qsizetype left = in.size();
    QByteArray result;
    QString problem;
    for (;;) {
        if (stream.avail_in == 0 && left > 0) {
            const qsizetype step = std::min(left, MaximumStep);
            stream.next_in = const_cast<Bytef*>(next);
            stream.avail_in = uInt(step);
            next += step;
            left -= step;
        }
        const qsizetype before = result.size();
        result.resize(before + OutputStep);
        stream.next_out = reinterpret_cast<Bytef*>(result.data() + before);
        stream.avail_out = uInt(OutputStep);
        const int status = inflate(&stream, Z_NO_FLUSH);
        result.resize(before + OutputStep - qsizetype(stream.avail_out));
        if (result.size() > maxBytes) {
            problem = HttpAnswerReader::tooLargeText(maxBytes);
            break;
        }
        if (status == Z_STREAM_END) {
            const qsizetype rest = qsizetype(stream.avail_in) + left;
            if (rest == 0)
                break;
            const char* following = reinterpret_cast<const char*>(stream.next_in);
            if (windowBits > MAX_WBITS && hasGzipMagic(following, qsizetype(stream.avail_in))
                && inflateReset(&stream) == Z_OK)
                continue;
            problem = undecodableText(name, QStringLiteral("data follows its end"));
            break;
        }
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && left == 0) {
            problem = undecodableText(name, QStringLiteral("it ends too soon"));
            break;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            problem = undecodableText(name,
                stream.msg ? QString::fromLatin1(stream.msg) : QStringLiteral("not valid data"));
            break;
        }
    }
    inflateEnd(&stream);
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    *out = std::move(result);
    return true;
}

} // namespace

bool HttpContentDecoder::decode(
    const QByteArray& contentEncoding, QByteArray* body, qint64 maxBytes, QString* error)
{
    // Every coding is known before any is undone, so a refusal names the one that is not.
    QList<std::pair<Coding, QByteArray>> codings;
    for (const QByteArray& item : contentEncoding.split(',')) {
        const QByteArray name = item.trimmed();
        const QByteArray lower = name.toLower();
        if (lower.isEmpty() || lower == "identity")
            continue;
        if (lower == "gzip" || lower == "x-gzip") {
            codings.append({ Coding::Gzip, name });
        } else if (lower == "deflate") {
            codings.append({ Coding::Deflate, name });
        } else {
            *error = QStringLiteral(
                "The server's answer is encoded as \u201c%1\u201d, which cannot be read here.")
                         .arg(QString::fromLatin1(name));
            return false;
        }
    }
    // An empty body (a server that names a coding on an empty answer) holds nothing to undo.
    if (codings.isEmpty() || body->isEmpty())
        return true;
    QByteArray decoded = *body;
    for (auto it = codings.crbegin(); it != codings.crend(); ++it) {
        const QByteArray& name = it->second;
        bool done = false;
        if (it->first == Coding::Gzip) {
            done = inflateAll(GzipWindowBits, name, decoded, maxBytes, &decoded, error);
        } else {
            // Deflate comes in zlib's wrapping as the protocol says, or bare from servers that
            // read it otherwise: the wrapping is tried first where its header is there.
            QString wrappedError;
            done = hasZlibHeader(decoded)
                && inflateAll(MAX_WBITS, name, decoded, maxBytes, &decoded, &wrappedError);
            if (!done && wrappedError != HttpAnswerReader::tooLargeText(maxBytes))
                done = inflateAll(BareDeflateWindowBits, name, decoded, maxBytes, &decoded, error);
            if (!done && !wrappedError.isEmpty())
                *error = wrappedError;
        }
        if (!done)
            return false;
    }
    *body = std::move(decoded);
    return true;
}

} // namespace platform::net
