// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks share: medians, reading a process's and its threads'
// costs from /proc, and finding a program's icon in the tray.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::bench {

// In a forked child: becomes the program args[0] with those arguments, or
// ends the child with status 127 when it cannot be run.
[[noreturn]] inline void execInChild(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

namespace detail {

// utime + stime in seconds from a /proc/…/stat line; the command name may hold
// spaces and parentheses, so the fields are counted from the last ')'.
inline std::optional<double> cpuFromStat(const QByteArray& statText, QByteArray* name = nullptr)
{
    const qsizetype open = statText.indexOf('(');
    const qsizetype close = statText.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    if (name)
        *name = statText.mid(open + 1, close - open - 1);
    const QList<QByteArray> fields = statText.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first number after "Name:" in a /proc status text, or -1.
inline long long statusValue(const QByteArray& status, const char* name)
{
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace detail

// One thread's cost so far.
struct ThreadSample {
    QByteArray name;
    double cpuSeconds = 0;
    long long contextSwitches = 0; // voluntary + involuntary: how often it woke up or was put aside
    long long involuntarySwitches = 0; // of them, put aside (by a busy machine more than by itself)
};

inline std::map<int, ThreadSample> sampleThreads(qint64 pid)
{
    std::map<int, ThreadSample> threads;
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadSample t;
        const auto cpu = detail::cpuFromStat(detail::readAll(base + '/' + tid + QStringLiteral("/stat")), &t.name);
        if (!cpu)
            continue; // ended in between
        t.cpuSeconds = *cpu;
        const QByteArray status = detail::readAll(base + '/' + tid + QStringLiteral("/status"));
        t.involuntarySwitches = std::max(0LL, detail::statusValue(status, "nonvoluntary_ctxt_switches"));
        t.contextSwitches = std::max(0LL, detail::statusValue(status, "voluntary_ctxt_switches")) + t.involuntarySwitches;
        threads[tid.toInt()] = t;
    }
    return threads;
}

// A whole process's cost so far.
struct ProcSample {
    double cpuSeconds = 0;          // every thread's, including ended ones
    long long contextSwitches = 0;  // summed over the threads alive now
    long long rssKiB = 0;
    long long rssAnonKiB = 0;       // RssAnon: the private part of it (heap, stacks), not mapped files
    long long peakRssKiB = 0;       // VmHWM: the most the process has held resident
    int threads = 0;
};

inline std::optional<ProcSample> sampleProcess(qint64 pid)
{
    const auto cpu = detail::cpuFromStat(detail::readAll(QStringLiteral("/proc/%1/stat").arg(pid)));
    const QByteArray status = detail::readAll(QStringLiteral("/proc/%1/status").arg(pid));
    if (!cpu || status.isEmpty())
        return std::nullopt;
    ProcSample s;
    s.cpuSeconds = *cpu;
    s.rssKiB = detail::statusValue(status, "VmRSS");
    s.rssAnonKiB = detail::statusValue(status, "RssAnon");
    s.peakRssKiB = detail::statusValue(status, "VmHWM");
    s.threads = int(detail::statusValue(status, "Threads"));
    for (const auto& [tid, thread] : sampleThreads(pid))
        s.contextSwitches += thread.contextSwitches;
    return s;
}

// Finds a viewable window of a program embedded in a tray (a window whose
// WM_CLASS instance is `instance` and whose parent is not the root).
class TrayWatcher {
public:
    TrayWatcher() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~TrayWatcher() { xcb_disconnect(m_connection); }
    TrayWatcher(const TrayWatcher&) = delete;
    TrayWatcher& operator=(const TrayWatcher&) = delete;

    bool embedded(const QByteArray& instance) { return find(m_root, instance, false); }

private:
    bool find(xcb_window_t window, const QByteArray& instance, bool underParent)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        if (!tree)
            return false;
        const int n = xcb_query_tree_children_length(tree);
        const xcb_window_t* children = xcb_query_tree_children(tree);
        bool found = false;
        for (int i = 0; i < n && !found; ++i) {
            if (underParent && matches(children[i], instance))
                found = true;
            else
                found = find(children[i], instance, true);
        }
        free(tree);
        return found;
    }
    bool matches(xcb_window_t window, const QByteArray& instance)
    {
        auto* attrs = xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attrs);
        if (!viewable)
            return false;
        auto* prop = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
        bool ok = false;
        if (prop) {
            const QByteArray value(static_cast<const char*>(xcb_get_property_value(prop)),
                                   xcb_get_property_value_length(prop));
            ok = value.split('\0').value(0) == instance;
            free(prop);
        }
        if (!ok)
            return false;
        auto* geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        // The tray's parent window of the icon is not the root: the tray embedded it.
        const bool small = geometry && geometry->width <= 64 && geometry->height <= 64;
        const bool inTray = geometry && geometry->root != 0;
        free(geometry);
        return small && inTray;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};

} // namespace velmora::bench
