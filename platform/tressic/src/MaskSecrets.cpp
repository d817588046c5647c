#include "tressic/Tressic.h"

#include <algorithm>
#include <cctype>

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
    static const char *const parts[] = {"token",      "secret",       "passw",      "pwd",
                                        "key",        "verifycode",   "validatecode", "verificationcode",
                                        "credential", "signature",    "authorization", "cookie"};
    for (const char *p : parts)
        if (n.find(p) != std::string::npos) {
            // Names that merely contain "key" as part of another word.
            if (std::string(p) == "key" && (n.find("keyframe") != std::string::npos || n.find("keyword") != std::string::npos ||
                                            n.find("hotkey") != std::string::npos || n.find("keep") != std::string::npos))
                continue;
            return true;
        }
    return false;
}

std::string MaskSecrets(const std::string &in)
{
    std::string out;
    out.reserve(in.size());
    const size_t n = in.size();
    size_t i = 0;
    bool lineStart = true;
    while (i < n) {
        // Quoted field name, plain ("name") or escaped inside a JSON string (\"name\").
        bool escapedQuote = in[i] == '\\' && i + 1 < n && in[i + 1] == '"';
        if (in[i] == '"' || escapedQuote) {
            const size_t qlen = escapedQuote ? 2 : 1;
            size_t nameStart = i + qlen;
            size_t j = nameStart;
            while (j < n && isNameChar(in[j]))
                ++j;
            bool closed = escapedQuote ? (j + 1 < n && in[j] == '\\' && in[j + 1] == '"') : (j < n && in[j] == '"');
            if (closed && j > nameStart) {
                std::string name = in.substr(nameStart, j - nameStart);
                size_t k = j + qlen;
                while (k < n && (in[k] == ' ' || in[k] == '\t'))
                    ++k;
                if (k < n && in[k] == ':' && IsSecretName(name)) {
                    ++k;
                    while (k < n && (in[k] == ' ' || in[k] == '\t'))
                        ++k;
                    out.append(in, i, k - i);
                    bool valEsc = in.compare(k, 2, "\\\"") == 0;
                    if (k < n && (in[k] == '"' || valEsc)) {
                        size_t vq = valEsc ? 2 : 1;
                        size_t e = k + vq;
                        while (e < n) {
                            if (valEsc) {
                                if (in.compare(e, 2, "\\\"") == 0)
                                    break;
                                ++e;
                            } else {
                                if (in[e] == '\\') {
                                    e += 2;
                                    continue;
                                }
                                if (in[e] == '"')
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
                        i = std::min(n, e + vq);
                    } else {
                        size_t e = k;
                        while (e < n && in[e] != ',' && in[e] != '}' && in[e] != ']' && in[e] != '\\' &&
                               !std::isspace(static_cast<unsigned char>(in[e])))
                            ++e;
                        if (e > k)
                            out += kMask;
                        i = e;
                    }
                    lineStart = false;
                    continue;
                }
            }
            out.append(in, i, qlen);
            i += qlen;
            lineStart = false;
            continue;
        }
        // name=value (query strings, parameter lists) and "Name: value" header lines.
        if (isNameChar(in[i]) && (i == 0 || !isNameChar(in[i - 1]))) {
            size_t j = i;
            while (j < n && isNameChar(in[j]))
                ++j;
            std::string name = in.substr(i, j - i);
            bool eq = j < n && in[j] == '=';
            bool header = lineStart && j + 1 < n && in[j] == ':' && in[j + 1] == ' ';
            if ((eq || header) && IsSecretName(name)) {
                size_t k = j + (eq ? 1 : 2);
                out.append(in, i, k - i);
                size_t e = k;
                if (eq) {
                    while (e < n && in[e] != '&' && in[e] != ';' && in[e] != ',' && in[e] != '"' && in[e] != '\'' &&
                           !std::isspace(static_cast<unsigned char>(in[e])))
                        ++e;
                } else {
                    while (e < n && in[e] != '\r' && in[e] != '\n')
                        ++e;
                }
                if (e > k)
                    out += kMask;
                i = e;
                lineStart = false;
                continue;
            }
            out.append(in, i, j - i);
            i = j;
            lineStart = false;
            continue;
        }
        lineStart = in[i] == '\n' || (lineStart && (in[i] == ' ' || in[i] == '\t'));
        out.push_back(in[i]);
        ++i;
    }
    return out;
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
