// Environment variables as a test found them, put back when the object goes
// (also after a failed assertion), in the reverse order of the changes, so
// that the tests after it and the next round of a repeated run start from the
// same environment. The suite's one way for tests to change the environment:
//   suite::ScopedEnvironment env;
//   env.Set("HOME", scratch).Set("XDG_STATE_HOME", nullptr); // null removes
//   env.Set("TMPDIR", QDir::tempPath() + "/x"); // a QString too
//   const suite::ScopedEnvironment noDisplay("DISPLAY", nullptr); // one variable
//   const auto kept = suite::ScopedEnvironment::Keeping({"HOME", "TMPDIR"});
//   setenv("HOME", other.c_str(), 1); // changed by the code under test
// (Braces do not compile: a list of names is Keeping's.)
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace suite {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    // Sets one variable; a null value removes it.
    ScopedEnvironment(const char *name, const char *value) { Set(name, value); }
    // Keeps the named variables for a test (or the code it runs) that
    // changes them itself.
    static ScopedEnvironment Keeping(std::initializer_list<const char *> names) { return ScopedEnvironment(names); }

    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    // Remembers a variable's value, to be put back at the end.
    ScopedEnvironment &Keep(const char *name)
    {
        if (!name)
            throw std::invalid_argument("ScopedEnvironment: no variable name");
        const char *value = std::getenv(name);
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        return *this;
    }
    // Sets a variable; a null value removes it.
    ScopedEnvironment &Set(const char *name, const char *value)
    {
        Keep(name);
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
        return *this;
    }
    ScopedEnvironment &Set(const char *name, const std::string &value) { return Set(name, value.c_str()); }
    // A Qt text (QString) in the local encoding, as file names are; a null
    // one removes the variable. (A template, so the header needs no Qt.)
    template <typename Text, typename = decltype(std::declval<const Text &>().toLocal8Bit())>
    ScopedEnvironment &Set(const char *name, const Text &value)
    {
        return value.isNull() ? Set(name, nullptr) : Set(name, value.toLocal8Bit().constData());
    }

private:
    explicit ScopedEnvironment(std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            Keep(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace suite
