#pragma once
// The engine's one writer: a thread that runs every change of the mail store, one command at a time, in the
// order the commands came. A caller on another thread either waits for its command (call) or hands it over
// (post). Long works queue themselves as a row of short commands, so a command from the window runs between
// two of their slices instead of behind the whole work. Each command gets the writer's proof (StoreWrite)
// that every change of the store takes.
#include "StoreWrite.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class StoreWriter {
public:
    using Fn = std::function<void(const StoreWrite&)>;

    StoreWriter();
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Starts the thread; atStart and atEnd run on it first and last (the store opens and closes its
    // connection of that thread there).
    void start(std::function<void()> atStart, std::function<void()> atEnd);
    // Runs what was queued, then ends the thread. Commands that come later are refused (not run).
    void stop();

    bool isCurrent() const;
    bool isRunning() const;

    // Runs fn on the writer and waits for it; at once when already on the writer (inside the running
    // command). False, fn not run, before the writer started and once it stops: never run on the caller's
    // thread. With keepHandOvers, what fn hands to the owner thread (deferToWaitingCaller) runs on the
    // calling thread once fn is done, in order, as if fn had run there.
    bool call(const Fn& fn, bool keepHandOvers = false);
    // Queues fn for the writer and returns at once; false, fn dropped, before it started and once it stops.
    bool post(Fn fn);

    // Keeps fn for the caller waiting on the running command (see call). False when no such caller waits:
    // the command then hands fn over by itself.
    static bool deferToWaitingCaller(const std::function<void()>& fn);

private:
    struct Command;
    void loop();
    static void refused(const char* why);

    std::thread m_thread;
    std::thread::id m_id;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Command>> m_queue;
    bool m_running = false;
    bool m_stopping = false;
    bool m_stopped = false;   // stopped for good: later commands are refused
    std::function<void()> m_atEnd;
};
