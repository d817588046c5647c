// One child program of the host control: started from a fixed file with a
// fixed argument list, checked without blocking, and ended by asking it to
// quit (SIGTERM) before killing it after a time-out.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

class CExeProcess {
public:
    CExeProcess() = default;
    ~CExeProcess();
    CExeProcess(const CExeProcess &) = delete;
    CExeProcess &operator=(const CExeProcess &) = delete;

    // Starts the program. onSpawned runs with the new process id before the
    // child may run the program, so whatever must know the id (the pipe's peer
    // check) is ready before the program can connect; when it returns false
    // the child ends without running the program. False with *pError set when
    // the process cannot be made or the file cannot be run.
    bool Start(const std::string &strPath, const std::vector<std::string> &args,
               const std::function<bool(pid_t)> &onSpawned, std::string *pError);

    pid_t Pid() const { return m_pid; }

    // True while the process has not ended; reaps it once it has.
    bool IsRunning();

    // Raw wait status once ended (see waitpid), -1 before.
    int WaitStatus() const { return m_iWaitStatus; }

    // Asks the process to quit, waits up to iTimeoutMs, then kills it. Blocks
    // the caller for at most the time-out plus the kill. True when it ended by
    // itself (or had already ended).
    bool Terminate(int iTimeoutMs);

private:
    pid_t m_pid = -1;
    bool m_bReaped = false;
    int m_iWaitStatus = -1;
};
