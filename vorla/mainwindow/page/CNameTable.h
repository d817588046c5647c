// A list of names with one handler each, looked up the way the page's
// commands and REST answers are: the whole name, case-sensitive, the first
// entry that matches wins. GUI thread (it holds no lock).
#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

template <typename... Args> class CNameTable {
public:
    using Handler = std::function<void(Args...)>;

    // Entries are compared in the order they were added.
    void Add(const QString &name, Handler handler) { m_entries.emplace_back(name, std::move(handler)); }

    // Calls the first entry named exactly `name`; false when there is none.
    bool Call(const QString &name, Args... args) const
    {
        for (const auto &entry : m_entries) {
            if (entry.first == name) {
                if (entry.second)
                    entry.second(std::forward<Args>(args)...);
                return true;
            }
        }
        return false;
    }

    bool Contains(const QString &name) const
    {
        for (const auto &entry : m_entries)
            if (entry.first == name)
                return true;
        return false;
    }

    std::vector<QString> Names() const
    {
        std::vector<QString> names;
        names.reserve(m_entries.size());
        for (const auto &entry : m_entries)
            names.push_back(entry.first);
        return names;
    }

private:
    std::vector<std::pair<QString, Handler>> m_entries;
};
