/*
 * Exchanges text and named byte formats with the toolkit's clipboard through numeric format ids.
 * An id becomes a MIME type for storing and reading, and a MIME type becomes an id again for
 * enumeration, by way of one table of names kept for the whole process. A write runs in the order
 * open, empty, set once per format, close. Those calls and the enumeration test a shared open
 * flag; GetClipboardData and IsClipboardFormatAvailable do not.
 */
#include "platform/gui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vq {

namespace {

constexpr UINT FirstRegisteredFormat = 0xC000;
// Text as this program wrote it: bytes that are not UTF-8 survive the trip.
const QString ExactTextType = QStringLiteral("application/x-vorquel-text");
const QString RegisteredTypePrefix = QStringLiteral("application/x-vorquel-format;name=");

// The open flag belongs to the program, not to a window, so a second open fails until the first is
// closed. Names are added and never removed, which keeps an id valid until the program ends.
struct ClipboardState {
    bool open = false;
    std::vector<std::string> names; // registered formats, by id − 0xC000
    std::unordered_map<std::string, UINT> ids;
};

ClipboardState& State() {
    static ClipboardState state;
    return state;
}

QString MimeTypeOf(UINT format) {
    if (format == CF_TEXT) return ExactTextType;
    const auto& names = State().names;
    // An empty type marks an unknown format, which the callers refuse. With two names registered,
    // 0xC001 passes and 0xC002 does not.
    if (format < FirstRegisteredFormat || format - FirstRegisteredFormat >= names.size()) return {};
    return RegisteredTypePrefix + QString::fromUtf8(names[format - FirstRegisteredFormat]);
}

QClipboard* SystemClipboard() {
    return qGuiApp ? QGuiApplication::clipboard() : nullptr;
}


// The format a MIME type carries, 0 for one that is none of ours.
UINT FormatOfMimeType(const QString& type) {
    if (type == ExactTextType || type == QStringLiteral("text/plain")) return CF_TEXT;
    if (!type.startsWith(RegisteredTypePrefix)) return 0;
    // A name seen here for the first time gets an id, so enumerating can add to the table.
    return RegisterClipboardFormat(type.mid(RegisteredTypePrefix.size()).toUtf8().constData());
}

} // namespace

BOOL OpenClipboard(HWND) {
    if (State().open || !SystemClipboard()) return FALSE;
    State().open = true;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!State().open) return FALSE;
    State().open = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!State().open) return FALSE;
    SystemClipboard()->clear();
    return TRUE;
}

UINT RegisterClipboardFormat(const char* name) {
    if (!name || !*name) return 0;
    ClipboardState& s = State();
    if (const auto it = s.ids.find(name); it != s.ids.end()) return it->second;
    const UINT id = FirstRegisteredFormat + UINT(s.names.size());
    s.names.emplace_back(name);
    s.ids.emplace(name, id);
    return id;
}

BOOL SetClipboardData(UINT format, const std::string& data) {
    const QString type = MimeTypeOf(format);
    if (!State().open || type.isEmpty()) return FALSE;
    QClipboard* clipboard = SystemClipboard();
    // The toolkit replaces everything at once, so the formats already set are carried over.
    auto mime = std::make_unique<QMimeData>();
    if (const QMimeData* current = clipboard->mimeData())
        for (const QString& existing : current->formats())
            mime->setData(existing, current->data(existing));
    mime->setData(type, QByteArray(data.data(), qsizetype(data.size())));
    // Other programs read this copy, in which bytes that are not valid UTF-8 are replaced; the
    // exact type set above keeps them.
    if (format == CF_TEXT) mime->setText(QString::fromUtf8(data.data(), qsizetype(data.size())));
    // The clipboard takes ownership of the object.
    clipboard->setMimeData(mime.release());
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    return GetClipboardData(format).has_value();
}

UINT EnumClipboardFormats(UINT format) {
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    if (!State().open || !mime) return 0;
    std::vector<UINT> held;
    for (const QString& type : mime->formats()) {
        const UINT id = FormatOfMimeType(type);
        // One text usually arrives under both text types, which map to CF_TEXT; without this test
        // it would be listed twice and the walk by "the one after" would go wrong.
        if (id && std::find(held.begin(), held.end(), id) == held.end()) held.push_back(id);
    }
    if (format == 0) return held.empty() ? 0 : held.front();
    const auto at = std::find(held.begin(), held.end(), format);
    return at == held.end() || at + 1 == held.end() ? 0 : *(at + 1);
}

std::optional<std::string> GetClipboardData(UINT format) {
    const QString type = MimeTypeOf(format);
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    if (type.isEmpty() || !mime) return std::nullopt;
    if (mime->hasFormat(type)) {
        const QByteArray bytes = mime->data(type);
        return std::string(bytes.constData(), std::size_t(bytes.size()));
    }
    // Reached for text that another program wrote, which lacks the exact type.
    if (format == CF_TEXT && mime->hasText()) return mime->text().toStdString();
    return std::nullopt;
}

} // namespace vq
