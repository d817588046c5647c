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

// The value of the four hex digits at k ("\u00a0" read from its digits), or
// -1 when there are not four.
int hex4At(const std::string &in, size_t k)
{
    if (k + 4 > in.size())
        return -1;
    int code = 0;
    for (size_t p = k; p < k + 4; ++p) {
        const int digit = hexValue(in[p]);
        if (digit < 0)
            return -1;
        code = code * 16 + digit;
    }
    return code;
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

// The code point of the valid UTF-8 sequence of `len` bytes at i.
int utf8CodePoint(const std::string &s, size_t i, size_t len)
{
    static const unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    int code = static_cast<unsigned char>(s[i]) & kLeadBits[len];
    for (size_t k = 1; k < len; ++k)
        code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return code;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Every blank that can stand between a header's words: tab and space, the
// no-break spaces, the typographic and ideographic spaces, the line and
// paragraph separators, and the zero-width ones.
bool isBlankCodePoint(int code)
{
    return code == 0x09 || code == 0x20 || code == 0xA0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200B) ||
           code == 0x2028 || code == 0x2029 || code == 0x202F || code == 0x205F || code == 0x3000 || code == 0xFEFF;
}

// True when in[i] is the letter of an escaped blank or line break in a JSON
// string ("\t", "\n"), which ends a word as the blank itself would.
bool isEscapeLetter(const std::string &in, size_t i)
{
    return i > 0 && i < in.size() && in[i - 1] == '\\' && in[i] != '\0' && std::strchr("tnrbf", in[i]) &&
           (i < 2 || in[i - 2] != '\\');
}

// True when the four bytes at k are the hex digits of a blank's code point,
// as in a JSON string's "\u00a0".
bool isBlankCode(const std::string &in, size_t k)
{
    const int code = hex4At(in, k);
    return code >= 0 && isBlankCodePoint(code);
}

// How escaping writes blanks in a string nested in another ("\\t"): only
// where whatever follows is masked anyway.
enum class Nesting { kOneLevel, kAnyDepth };

// Length of the blank at k, 0 when none: a space or tab, a Unicode blank in
// UTF-8, the lone byte of a no-break space a percent-decoded Latin-1 URL
// leaves, or one of them escaped in a JSON string ("\t", "\u0009", "\u3000").
size_t blankLength(const std::string &in, size_t k, Nesting nesting)
{
    const size_t n = in.size();
    if (k >= n)
        return 0;
    const unsigned char c = static_cast<unsigned char>(in[k]);
    if (isBlank(in[k]) || c == 0xA0)
        return 1;
    if (c >= 0x80) {
        const size_t len = utf8Length(in, k);
        return len && isBlankCodePoint(utf8CodePoint(in, k, len)) ? len : 0;
    }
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

// The index after the word (a name's or an authorization scheme's letters)
// at i.
size_t wordEnd(const std::string &in, size_t i)
{
    while (i < in.size() && isNameChar(in[i]))
        ++i;
    return i;
}

// A credential after a scheme word that ends at schemeEnd ("Basic x"): when
// blanks and a token follow, the index where the token starts and *end where
// it ends; else 0.
size_t credentialAfter(const std::string &in, size_t schemeEnd, size_t *end)
{
    const size_t token = skipBlanks(in, schemeEnd, Nesting::kAnyDepth);
    if (token == schemeEnd || token >= in.size() || !isTokenChar(in[token]))
        return 0;
    size_t e = token;
    while (e < in.size() && isTokenChar(in[e]))
        ++e;
    *end = e;
    return token;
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
    return credentialAfter(in, i + len, end);
}

// The end of an unquoted value starting at k: the first byte in `stops`, a
// line break or the end.
size_t unquotedEnd(const std::string &in, size_t k, const char *stops)
{
    while (k < in.size() && in[k] != '\r' && in[k] != '\n' && !std::strchr(stops, in[k]))
        ++k;
    return k;
}

// An array or object at k under a secret name is masked whole, brackets
// kept. Returns the index after it.
size_t maskNested(const std::string &in, size_t k, std::string &out)
{
    const size_t n = in.size();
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

// The index of the closing quote of a value quoted at k (after its opening
// quote, `quoteLength` bytes), or the end.
size_t closingQuote(const std::string &in, size_t k, size_t quoteLength)
{
    const size_t n = in.size();
    const bool escapedQuote = quoteLength == 2;
    const char quote = escapedQuote ? '"' : in[k];
    size_t e = k + quoteLength;
    while (e < n) {
        if (escapedQuote ? in.compare(e, 2, "\\\"") == 0 : in[e] == quote)
            break;
        e += !escapedQuote && in[e] == '\\' ? 2 : 1;
    }
    return std::min(e, n);
}

// Masks a value starting at k: an array or object whole, a quoted one
// (plain or escaped quotes, or single quotes) inside its quotes, else up to
// the first byte in `stops`, a line break or the end. Returns the index after
// what was consumed.
size_t maskValue(const std::string &in, size_t k, const char *stops, std::string &out)
{
    const size_t n = in.size();
    if (k < n && (in[k] == '[' || in[k] == '{'))
        return maskNested(in, k, out);
    const bool escapedQuote = in.compare(k, 2, "\\\"") == 0;
    if (k < n && (in[k] == '"' || in[k] == '\'' || escapedQuote)) {
        const size_t quoteLength = escapedQuote ? 2 : 1;
        const size_t e = closingQuote(in, k, quoteLength);
        out.append(in, k, quoteLength);
        if (e > k + quoteLength)
            out += kMask;
        if (e < n)
            out.append(in, e, quoteLength);
        return std::min(n, e + quoteLength);
    }
    const size_t e = unquotedEnd(in, k, stops);
    if (e > k)
        out += kMask;
    return e;
}

// Masks a secret name's value starting at k (see maskValue). A value that
// starts with a word, blanks and a token is an authorization scheme with its
// credential ("Basic x", "Bearer x", "Digest x", a scheme of its own): it is
// masked through the credential, whatever blank follows the scheme, and on
// to the value's end.
size_t maskSecretValue(const std::string &in, size_t k, const char *stops, std::string &out)
{
    size_t credentialEnd = 0;
    if (k >= in.size() || !isNameChar(in[k]) || !credentialAfter(in, wordEnd(in, k), &credentialEnd))
        return maskValue(in, k, stops, out);
    out += kMask;
    return unquotedEnd(in, credentialEnd, stops);
}

// The field name starting at k as a JSON parser reads it ("app\u004bey" is
// appKey; an escaped name, \"name\", is read as it stands), and *end where
// it ends.
std::string fieldName(const std::string &in, size_t k, bool escapedName, size_t *end)
{
    std::string name;
    for (;;) {
        if (k < in.size() && isNameChar(in[k])) {
            name.push_back(in[k++]);
            continue;
        }
        const int code = !escapedName && in.compare(k, 2, "\\u") == 0 ? hex4At(in, k + 2) : -1;
        if (code < 0)
            break;
        name.push_back(code < 0x80 ? static_cast<char>(code) : '?');
        k += 6;
    }
    *end = k;
    return name;
}

// Where a value ends: a JSON member's unquoted value at the end of the
// member, blanks included ("Authorization": Bearer x); a parameter's at the
// next separator; a header's ("Bearer x") at the end of its line or string.
const char *const kMemberStops = ",}]\\\"";
const char *const kParameterStops = "&;,\"' \t";
const char *const kHeaderStops = "\"\\";

// Masks the values of secret names in one text, in the forms JSON
// ("name": value, also inside JSON strings as \"name\"), parameter lists
// (name=value, blanks allowed around '=') and headers (Name: value, anywhere
// in the text) take, and a bearer credential under any name. Each step looks
// at the scan position: when its form starts there it copies it, masked, and
// moves past it; else it leaves the position as it is.
class PlainMasker {
public:
    explicit PlainMasker(const std::string &in) : in_(in) { out_.reserve(in.size()); }

    std::string Run()
    {
        while (at_ < in_.size())
            if (!quotedName() && !urlPassword() && !escapeLetter() && !word())
                out_.push_back(in_[at_++]);
        return std::move(out_);
    }

private:
    static constexpr size_t kNone = std::string::npos;

    // A quoted field name, plain ("name") or escaped inside a JSON string
    // (\"name\"); a secret one's value is masked.
    bool quotedName()
    {
        const bool escaped = in_.compare(at_, 2, "\\\"") == 0;
        if (in_[at_] != '"' && !escaped)
            return false;
        const size_t quote = escaped ? 2 : 1;
        size_t nameEnd = 0;
        const std::string name = fieldName(in_, at_ + quote, escaped, &nameEnd);
        const bool closed =
            escaped ? in_.compare(nameEnd, 2, "\\\"") == 0 : nameEnd < in_.size() && in_[nameEnd] == '"';
        const size_t value =
            closed && nameEnd > at_ + quote && IsSecretName(name) ? memberValue(nameEnd + quote) : kNone;
        if (value == kNone) {
            copyTo(at_ + quote);
            return true;
        }
        copyTo(value);
        at_ = maskSecretValue(in_, at_, kMemberStops, out_);
        return true;
    }

    // The start of a member's value when a colon follows the name's closing
    // quote at k, else kNone.
    size_t memberValue(size_t k) const
    {
        while (k < in_.size() && isBlank(in_[k]))
            ++k;
        if (k >= in_.size() || in_[k] != ':')
            return kNone;
        ++k;
        while (k < in_.size() && isBlank(in_[k]))
            ++k;
        return k;
    }

    // A password in a URL's user info: scheme://user:password@host.
    bool urlPassword()
    {
        if (in_.compare(at_, 3, "://") != 0)
            return false;
        const size_t userInfo = at_ + 3;
        const size_t end = in_.find_first_of("/?#@ \t\r\n\"'", userInfo);
        const size_t colon = in_.find(':', userInfo);
        if (end == kNone || in_[end] != '@' || colon >= end)
            return false;
        copyTo(colon + 1);
        out_ += kMask;
        at_ = end;
        return true;
    }

    // A JSON string's escaped blank or line break ("\tBearer x"): the next
    // word starts after it.
    bool escapeLetter()
    {
        if (!isEscapeLetter(in_, at_))
            return false;
        out_.push_back(in_[at_++]);
        return true;
    }

    // A word: a secret name with its value, a bearer credential, or a word
    // copied as it is.
    bool word()
    {
        const bool starts =
            isNameChar(in_[at_]) && (at_ == 0 || !isNameChar(in_[at_ - 1]) || isEscapeLetter(in_, at_ - 1));
        if (!starts)
            return false;
        if (!escapedBearer() && !namedSecret() && !bearerAt(at_))
            copyTo(wordEnd(in_, at_));
        return true;
    }

    // A bearer credential after an escaped blank whose letters the scan
    // takes for a word ("\u0009Bearer x", "\\tBearer x" nested).
    bool escapedBearer()
    {
        const size_t escape = escapedBreakLength(in_, at_);
        return escape && bearerAt(at_ + escape);
    }

    bool bearerAt(size_t word)
    {
        size_t tokenEnd = 0;
        const size_t token = bearerToken(in_, word, &tokenEnd);
        if (!token)
            return false;
        copyTo(token);
        out_ += kMask;
        at_ = tokenEnd;
        return true;
    }

    // name=value or Name: value under a secret name; in form text a '+' is
    // an encoded blank ("token+=+x").
    bool namedSecret()
    {
        const size_t nameEnd = wordEnd(in_, at_);
        size_t sign = nameEnd;
        while (sign < in_.size() && (isBlank(in_[sign]) || in_[sign] == '+'))
            ++sign;
        const bool eq = sign < in_.size() && in_[sign] == '=';
        const bool colon = sign < in_.size() && in_[sign] == ':' && in_.compare(sign, 3, "://") != 0;
        if (!(eq || colon) || !IsSecretName(in_.substr(at_, nameEnd - at_)))
            return false;
        copyTo(skipValueBlanks(in_, sign + 1, eq));
        at_ = maskSecretValue(in_, at_, eq ? kParameterStops : kHeaderStops, out_);
        return true;
    }

    void copyTo(size_t end)
    {
        out_.append(in_, at_, end - at_);
        at_ = end;
    }

    const std::string &in_;
    std::string out_;
    size_t at_ = 0;
};

std::string maskPlain(const std::string &in)
{
    return PlainMasker(in).Run();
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
