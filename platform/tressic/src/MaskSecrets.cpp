#include "tressic/Tressic.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tressic {

namespace {

const char *const kMask = "***";

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

} // namespace

bool IsSecretName(const std::string &name)
{
    std::string n;
    n.reserve(name.size());
    for (char c : name)
        if (c != '_' && c != '-' && c != '.')
            n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (n.empty() || n == "key")
        return false; // a bare "key" is a request's matching key, not a secret
    static const char *const parts[] = {"token",      "secret",     "passw",         "pwd",
                                        "key",        "verifycode", "validatecode",  "verificationcode",
                                        "credential", "signature",  "authorization", "cookie"};
    // "auth" alone or at the end ("basicAuth"); as a mere part it is too
    // common ("author").
    if (n.size() >= 4 && n.compare(n.size() - 4, 4, "auth") == 0)
        return true;
    for (const char *p : parts)
        if (n.find(p) != std::string::npos) {
            // Names that merely contain "key" as part of another word.
            if (std::string(p) == "key" &&
                (n.find("keyframe") != std::string::npos || n.find("keyword") != std::string::npos ||
                 n.find("hotkey") != std::string::npos || n.find("keep") != std::string::npos))
                continue;
            return true;
        }
    return false;
}

namespace {

int hexValue(char c);

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// True when in[i] is the letter of an escaped blank or line break in a JSON
// string ("\t", "\n"), which ends a word as the blank itself would.
bool isEscapeLetter(const std::string &in, size_t i)
{
    return i > 0 && i < in.size() && in[i - 1] == '\\' && in[i] != '\0' && std::strchr("tnrbf", in[i]) &&
           (i < 2 || in[i - 2] != '\\');
}

// True when the four bytes at k are the hex digits of a blank's code point
// (tab, space, no-break space), as in a JSON string's "\u00a0".
bool isBlankCode(const std::string &in, size_t k)
{
    if (k + 4 > in.size())
        return false;
    int code = 0;
    for (size_t p = k; p < k + 4; ++p) {
        const int digit = hexValue(in[p]);
        if (digit < 0)
            return false;
        code = code * 16 + digit;
    }
    return code == 0x09 || code == 0x20 || code == 0xA0;
}

// How escaping writes blanks in a string nested in another ("\\t"): only
// where whatever follows is masked anyway.
enum class Nesting { kOneLevel, kAnyDepth };

// Length of the blank at k, 0 when none: a space or tab, a no-break space
// (UTF-8, or the lone byte a percent-decoded Latin-1 URL leaves), or one of
// them escaped in a JSON string ("\t", "\u0009", "\u00a0").
size_t blankLength(const std::string &in, size_t k, Nesting nesting)
{
    const size_t n = in.size();
    if (k >= n)
        return 0;
    const unsigned char c = static_cast<unsigned char>(in[k]);
    if (isBlank(in[k]) || c == 0xA0)
        return 1;
    if (c == 0xC2 && k + 1 < n && static_cast<unsigned char>(in[k + 1]) == 0xA0)
        return 2;
    if (c != '\\')
        return 0;
    size_t letter = k + 1;
    while (nesting == Nesting::kAnyDepth && letter < n && in[letter] == '\\')
        ++letter;
    if (letter < n && in[letter] == 't')
        return letter + 1 - k;
    if (letter < n && in[letter] == 'u' && isBlankCode(in, letter + 1))
        return letter + 5 - k;
    return 0;
}

// The index after the blanks at k.
size_t skipBlanks(const std::string &in, size_t k, Nesting nesting)
{
    while (const size_t blank = blankLength(in, k, nesting))
        k += blank;
    return k;
}

// The index after the blanks before a secret's value at k; in form text
// (`form`) a '+' is an encoded blank.
size_t skipValueBlanks(const std::string &in, size_t k, bool form)
{
    for (;;) {
        if (form && k < in.size() && in[k] == '+')
            ++k;
        else if (const size_t blank = blankLength(in, k, Nesting::kOneLevel))
            k += blank;
        else
            return k;
    }
}

// When in[i] ends an escape's backslashes as the letter of an escaped blank
// or line break ("\\tBearer", "\u0009Bearer"), the length of that escape's
// rest; else 0.
size_t escapedBreakLength(const std::string &in, size_t i)
{
    if (i == 0 || i >= in.size() || in[i - 1] != '\\')
        return 0;
    if (std::strchr("tnrbf", in[i]))
        return 1;
    return in[i] == 'u' && isBlankCode(in, i + 1) ? 5 : 0;
}

bool isTokenChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~+/=", c) != nullptr;
}

// A bearer credential ("Bearer x") is a secret under any name, or none: when
// the word "Bearer" starts at i and a token follows, the index where that
// token starts and *end where it ends; else 0.
size_t bearerToken(const std::string &in, size_t i, size_t *end)
{
    static const char kWord[] = "bearer";
    const size_t len = sizeof kWord - 1;
    if (in.size() < i + len)
        return 0;
    for (size_t p = 0; p < len; ++p)
        if (std::tolower(static_cast<unsigned char>(in[i + p])) != kWord[p])
            return 0;
    const size_t token = skipBlanks(in, i + len, Nesting::kAnyDepth);
    if (token == i + len || token >= in.size() || !isTokenChar(in[token]))
        return 0;
    size_t e = token;
    while (e < in.size() && isTokenChar(in[e]))
        ++e;
    *end = e;
    return token;
}

// The end of an unquoted value starting at k: the first byte in `stops`, a
// line break or the end.
size_t unquotedEnd(const std::string &in, size_t k, const char *stops)
{
    while (k < in.size() && in[k] != '\r' && in[k] != '\n' && !std::strchr(stops, in[k]))
        ++k;
    return k;
}

// Masks a value starting at k: a quoted one (plain or escaped quotes, or
// single quotes) inside its quotes, else up to the first byte in `stops`,
// a line break or the end. Returns the index after what was consumed.
size_t maskValue(const std::string &in, size_t k, const char *stops, std::string &out)
{
    const size_t n = in.size();
    if (k < n && (in[k] == '[' || in[k] == '{')) {
        // An array or object under a secret name is masked whole.
        int depth = 0;
        bool inString = false;
        size_t e = k;
        for (; e < n; ++e) {
            const char c = in[e];
            if (inString) {
                if (c == '\\')
                    ++e;
                else if (c == '"')
                    inString = false;
                continue;
            }
            if (c == '"')
                inString = true;
            else if (c == '[' || c == '{')
                ++depth;
            else if ((c == ']' || c == '}') && --depth == 0)
                break;
        }
        out.push_back(in[k]);
        out += kMask;
        if (e < n)
            out.push_back(in[e]);
        return std::min(n, e + 1);
    }
    const bool escQuote = in.compare(k, 2, "\\\"") == 0;
    if (k < n && (in[k] == '"' || in[k] == '\'' || escQuote)) {
        const char quote = escQuote ? '"' : in[k];
        const size_t vq = escQuote ? 2 : 1;
        size_t e = k + vq;
        while (e < n) {
            if (escQuote) {
                if (in.compare(e, 2, "\\\"") == 0)
                    break;
                ++e;
            } else {
                if (in[e] == '\\') {
                    e += 2;
                    continue;
                }
                if (in[e] == quote)
                    break;
                ++e;
            }
        }
        e = std::min(e, n);
        out.append(in, k, vq);
        if (e > k + vq)
            out += kMask;
        if (e < n)
            out.append(in, e, vq);
        return std::min(n, e + vq);
    }
    const size_t e = unquotedEnd(in, k, stops);
    if (e > k)
        out += kMask;
    return e;
}

// Masks a secret name's value starting at k (see maskValue). A value that
// starts with a bearer credential is masked through its token, whatever
// blank follows "Bearer", and on to the value's end.
size_t maskSecretValue(const std::string &in, size_t k, const char *stops, std::string &out)
{
    size_t tokenEnd = 0;
    if (!bearerToken(in, k, &tokenEnd))
        return maskValue(in, k, stops, out);
    out += kMask;
    return unquotedEnd(in, tokenEnd, stops);
}

// Masks the values of secret names in one text, in the forms JSON
// ("name": value, also inside JSON strings as \"name\"), parameter lists
// (name=value, blanks allowed around '=') and headers (Name: value, anywhere
// in the text) take.
std::string maskPlain(const std::string &in)
{
    std::string out;
    out.reserve(in.size());
    const size_t n = in.size();
    size_t i = 0;
    while (i < n) {
        // Quoted field name, plain ("name") or escaped inside a JSON string (\"name\").
        const bool escapedQuote = in[i] == '\\' && i + 1 < n && in[i + 1] == '"';
        if (in[i] == '"' || escapedQuote) {
            const size_t qlen = escapedQuote ? 2 : 1;
            const size_t nameStart = i + qlen;
            size_t j = nameStart;
            // The name as a JSON parser reads it: "app\u004bey" is appKey.
            std::string name;
            while (j < n) {
                if (isNameChar(in[j])) {
                    name.push_back(in[j++]);
                } else if (!escapedQuote && in.compare(j, 2, "\\u") == 0 && j + 6 <= n && hexValue(in[j + 2]) >= 0 &&
                           hexValue(in[j + 3]) >= 0 && hexValue(in[j + 4]) >= 0 && hexValue(in[j + 5]) >= 0) {
                    const int code =
                        ((hexValue(in[j + 2]) * 16 + hexValue(in[j + 3])) * 16 + hexValue(in[j + 4])) * 16 +
                        hexValue(in[j + 5]);
                    name.push_back(code < 0x80 ? static_cast<char>(code) : '?');
                    j += 6;
                } else {
                    break;
                }
            }
            const bool closed =
                escapedQuote ? (j + 1 < n && in[j] == '\\' && in[j + 1] == '"') : (j < n && in[j] == '"');
            if (closed && j > nameStart && IsSecretName(name)) {
                size_t k = j + qlen;
                while (k < n && isBlank(in[k]))
                    ++k;
                if (k < n && in[k] == ':') {
                    ++k;
                    while (k < n && isBlank(in[k]))
                        ++k;
                    out.append(in, i, k - i);
                    // An unquoted value runs to the end of the member, blanks
                    // included ("Authorization": Bearer x).
                    i = maskSecretValue(in, k, ",}]\\\"", out);
                    continue;
                }
            }
            out.append(in, i, qlen);
            i += qlen;
            continue;
        }
        if (in.compare(i, 3, "://") == 0) {
            // A password in a URL's user info: scheme://user:password@host.
            size_t e = i + 3;
            while (e < n && !std::strchr("/?#@ \t\r\n\"'", in[e]))
                ++e;
            const size_t colonAt = in.find(':', i + 3);
            if (e < n && in[e] == '@' && colonAt < e) {
                out.append(in, i, colonAt + 1 - i);
                out += kMask;
                i = e;
                continue;
            }
        }
        if (isEscapeLetter(in, i)) {
            // A JSON string's escaped blank or line break ("\tBearer x"):
            // the next word starts after it.
            out.push_back(in[i]);
            ++i;
            continue;
        }
        if (isNameChar(in[i]) && (i == 0 || !isNameChar(in[i - 1]) || isEscapeLetter(in, i - 1))) {
            // A bearer credential after an escaped blank the escape's letters
            // hide as a word ("\u0009Bearer x", "\\tBearer x" nested).
            if (const size_t escape = escapedBreakLength(in, i)) {
                size_t tokenEnd = 0;
                if (const size_t token = bearerToken(in, i + escape, &tokenEnd)) {
                    out.append(in, i, token - i);
                    out += kMask;
                    i = tokenEnd;
                    continue;
                }
            }
            size_t j = i;
            while (j < n && isNameChar(in[j]))
                ++j;
            size_t k = j;
            // In form text a '+' is an encoded blank ("token+=+x").
            while (k < n && (isBlank(in[k]) || in[k] == '+'))
                ++k;
            const bool eq = k < n && in[k] == '=';
            const bool colon = k < n && in[k] == ':' && in.compare(k, 3, "://") != 0;
            if ((eq || colon) && IsSecretName(in.substr(i, j - i))) {
                k = skipValueBlanks(in, k + 1, eq);
                out.append(in, i, k - i);
                // A parameter value ends at the next separator; a header
                // value ("Bearer x") at the end of its line or string.
                i = maskSecretValue(in, k, eq ? "&;,\"' \t" : "\"\\", out);
                continue;
            }
            size_t tokenEnd = 0;
            if (const size_t token = bearerToken(in, i, &tokenEnd)) {
                out.append(in, i, token - i);
                out += kMask;
                i = tokenEnd;
                continue;
            }
            out.append(in, i, j - i);
            i = j;
            continue;
        }
        out.push_back(in[i]);
        ++i;
    }
    return out;
}

// Length of the valid UTF-8 sequence at i, or 0.
size_t utf8Length(const std::string &s, size_t i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;
        if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else
        return 0;
    if (i + len > s.size() || b(i + 1) < lo || b(i + 1) > hi)
        return 0;
    for (size_t k = 2; k < len; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF)
            return 0;
    return len;
}

// Control bytes and invalid UTF-8 as visible escapes, so a value from
// outside cannot start a forged log line.
std::string escapeControls(const std::string &in)
{
    std::string out;
    out.reserve(in.size());
    static const char hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < in.size();) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (size_t len = utf8Length(in, i)) {
                out.append(in, i, len);
                i += len;
                continue;
            }
        }
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else {
            out += "\\x";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
        ++i;
    }
    return out;
}

// Values percent-encoded over and over are still read: decoding stops when
// nothing changes.
constexpr int kDecodeRounds = 8;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string PercentDecode(const std::string &in)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2])));
            i += 2;
        } else {
            out.push_back(in[i]);
        }
    }
    return out;
}

std::string EscapeControls(const std::string &text)
{
    return escapeControls(text);
}

std::string MaskSecrets(const std::string &in)
{
    std::string result = maskPlain(in);
    // Values percent-encoded once or more (request arguments) are matched
    // decoded; the decoded text is what is logged when it held a secret.
    std::string decoded = in;
    for (int round = 0; round < kDecodeRounds && decoded.find('%') != std::string::npos; ++round) {
        std::string next = PercentDecode(decoded);
        if (next == decoded)
            break;
        decoded.swap(next);
    }
    if (decoded != in) {
        std::string masked = maskPlain(decoded);
        if (masked != decoded)
            result.swap(masked);
    }
    return escapeControls(result);
}

std::string MaskedExcerpt(const std::string &text, size_t limit)
{
    if (text.size() <= limit)
        return MaskSecrets(text);
    // Masking looks a little past the cut, so that a secret whose name lies
    // before the cut is recognised with its value; a value cut there is
    // masked to its end.
    constexpr size_t kMaskLookAhead = 256;
    std::string masked = MaskSecrets(text.substr(0, limit + kMaskLookAhead));
    size_t keep = std::min(limit, masked.size());
    while (keep > 0 && keep < masked.size() && (static_cast<unsigned char>(masked[keep]) & 0xC0) == 0x80)
        --keep; // never end inside a UTF-8 sequence
    masked.resize(keep);
    return masked + "...(" + std::to_string(text.size()) + " bytes)";
}

std::string FunctionName(const char *pretty)
{
    if (!pretty)
        return {};
    std::string s(pretty);
    // The parameter list starts at the first '(' outside template brackets.
    int depth = 0;
    size_t paren = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (c == '(' && depth == 0) {
            if (s.compare(i >= 8 ? i - 8 : 0, 8, "operator") == 0 && i + 1 < s.size() && s[i + 1] == ')')
                continue;
            paren = i;
            break;
        }
    }
    std::string head = s.substr(0, paren);
    depth = 0;
    size_t start = 0;
    for (size_t i = head.size(); i-- > 0;) {
        char c = head[i];
        if (c == '>')
            ++depth;
        else if (c == '<')
            --depth;
        else if (c == ' ' && depth == 0) {
            start = i + 1;
            break;
        }
    }
    std::string name = head.substr(start);
    while (!name.empty() && (name[0] == '*' || name[0] == '&'))
        name.erase(0, 1);
    return name;
}

} // namespace tressic
