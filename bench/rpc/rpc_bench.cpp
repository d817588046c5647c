// Round trip of a PostMsgInfo call between two processes over the pipe layer,
// beside a raw AF_UNIX socketpair ping-pong of the same sizes (request of N
// bytes, small answer) measured in the same run. Raw and pipe repetitions
// alternate, size by size, for several rounds, so a change of load on a
// shared machine falls on both. At the end each size's pipe figure is
// printed beside the raw one with their ratio per round and the median
// ratio, with the load average and the core count (goals: 128-byte p50 at
// most 1.2 times the raw one; 8 MiB throughput at least 0.6 of the raw one).
// A request of 8 MiB is received straight into place: its string field goes
// from the socket into the string the service reads, with no copy between.
// Beside them, the request's parse alone (64 KiB and 8 MiB), from one block,
// from the fragment pieces a received message lies in, and from those pieces
// with the large field received apart (as a large frame is).
#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ipc/CIpcTransProtocol.h"
#include "ipc/CRpcCentreFrame.h"
#include "ipc/CRpcControllerEx.h"
#include "ipc/CRpcTerminalFrame.h"
#include "ipc/IRpcClient.h"
#include "ipc/IRpcService.h"
#include "ipc/MessageBytes.h"
#include "proto/Tovric.pb.h"
#include "suite/UniqueFd.h"

namespace {

using google::protobuf::Closure;
using google::protobuf::RpcController;

const char kPipeText[] = "{B3E2A1C0-0000-4000-8000-BE0C4B3E2A1C}";
int g_rawFd = -1;
pid_t g_child = -1;

std::string PipeName()
{
    return std::string("\\\\.\\pipe\\") + kPipeText;
}

class ProgramService : public ocx::MainFrameService, public ipc::IRpcService {
public:
    ProgramService()
    {
        RegisterMethod("PostMsgInfo", std::make_shared<ipc::MethodAdapterImp<ocx::MsgReq, ocx::MsgRsp>>(
                                          [this](RpcController *c, const ocx::MsgReq *q, ocx::MsgRsp *r, Closure *d) {
                                              PostMsgInfo(c, q, r, d);
                                          }));
    }
    void PostMsgInfo(RpcController *, const ocx::MsgReq *request, ocx::MsgRsp *response, Closure *) override
    {
        response->set_cmd(request->cmd());
        response->set_intrsp(static_cast<int>(request->strjson().size()));
    }
};

struct ClientHolder {
    ipc::IRpcClient client;
};
class Caller : private ClientHolder, public ocx::MainFrameService_Stub {
public:
    Caller() : ocx::MainFrameService_Stub(&client) {}
    ipc::IRpcClient &Channel() { return client; }
};

bool ReadAll(int fd, char *p, size_t n)
{
    while (n) {
        ssize_t r = read(fd, p, n);
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

bool WriteAll(int fd, const char *p, size_t n)
{
    while (n) {
        ssize_t r = write(fd, p, n);
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

// The peer process: a raw echo of 16 bytes per request, and the program's
// end of the pipe link.
[[noreturn]] void RunChild(int rawFd)
{
    std::thread raw([rawFd] {
        std::vector<char> buf;
        char answer[16] = {};
        for (;;) {
            uint32_t len;
            if (!ReadAll(rawFd, reinterpret_cast<char *>(&len), 4))
                break;
            buf.resize(len);
            if (!ReadAll(rawFd, buf.data(), len) || !WriteAll(rawFd, answer, sizeof answer))
                break;
        }
    });
    raw.detach();
    // The bench's end of the raw socket closes when it exits, however it
    // exits: this process goes with it.
    std::thread watch([rawFd] {
        pollfd p{rawFd, POLLRDHUP, 0};
        while (poll(&p, 1, -1) < 0 && errno == EINTR)
            p.revents = 0;
        _exit(0);
    });
    watch.detach();
    ipc::SetRpcDiagnostics(false);
    ProgramService service;
    ipc::CRpcTerminalFrame frame;
    for (int i = 0; i < 2000 && !frame.Init(&service, nullptr, nullptr, PipeName(), ipc::kPipeBufferSize); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (;;)
        pause();
}

struct Host {
    ProgramService unused;
    Caller caller;
    ipc::CRpcCentreFrame frame;
    std::atomic<ipc::ConnHandle> conn{nullptr};
};
Host *g_host = nullptr;

struct Figures {
    double p50Us = 0;
    double bytesPerSecond = 0;
};
constexpr int kRounds = 5;
// Per message size and round: [0] raw socketpair, [1] pipe link.
std::map<size_t, std::map<int, Figures[2]>> g_figures;

void Report(benchmark::State &state, std::vector<double> &us, size_t bytes, int round, int which)
{
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
        double total = 0;
        for (double u : us)
            total += u;
        g_figures[bytes][round][which] =
            Figures{us[us.size() / 2], total > 0 ? double(bytes) * us.size() / total * 1e6 : 0};
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void PrintRatios(const std::string &loadBefore)
{
    std::string loadAfter;
    std::getline(std::ifstream("/proc/loadavg"), loadAfter);
    std::printf("load before: %s; after: %s; %u cores\n", loadBefore.c_str(), loadAfter.c_str(),
                std::thread::hardware_concurrency());
    for (const auto &size : g_figures) {
        std::vector<double> pipeUs, rawUs, latency, pipeRate, rawRate, rate;
        for (const auto &round : size.second) {
            const Figures &raw = round.second[0], &pipe = round.second[1];
            if (raw.p50Us <= 0 || pipe.p50Us <= 0)
                continue;
            std::printf("%zu bytes, round %d: p50 %.2f us vs raw %.2f us = %.2fx; %.2f GB/s vs raw %.2f GB/s = "
                        "%.2fx\n",
                        size.first, round.first + 1, pipe.p50Us, raw.p50Us, pipe.p50Us / raw.p50Us,
                        pipe.bytesPerSecond / 1e9, raw.bytesPerSecond / 1e9, pipe.bytesPerSecond / raw.bytesPerSecond);
            pipeUs.push_back(pipe.p50Us);
            rawUs.push_back(raw.p50Us);
            latency.push_back(pipe.p50Us / raw.p50Us);
            pipeRate.push_back(pipe.bytesPerSecond);
            rawRate.push_back(raw.bytesPerSecond);
            rate.push_back(pipe.bytesPerSecond / raw.bytesPerSecond);
        }
        if (!latency.empty())
            std::printf("%zu bytes, median of %zu rounds: p50 %.2f us vs raw %.2f us, ratio %.2fx; %.2f GB/s vs raw "
                        "%.2f GB/s, ratio %.2fx\n",
                        size.first, latency.size(), Median(pipeUs), Median(rawUs), Median(latency),
                        Median(pipeRate) / 1e9, Median(rawRate) / 1e9, Median(rate));
    }
}

void BM_RawSocketPair(benchmark::State &state, size_t size, int round)
{
    std::vector<char> msg(4 + size, 'r');
    uint32_t len = uint32_t(size);
    std::memcpy(msg.data(), &len, 4);
    char answer[16];
    std::vector<double> us;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!WriteAll(g_rawFd, msg.data(), msg.size()) || !ReadAll(g_rawFd, answer, sizeof answer)) {
            state.SkipWithError("raw peer gone");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    Report(state, us, size, round, 0);
}

void BM_PipeRpcPostMsgInfo(benchmark::State &state, size_t size, int round)
{
    ocx::MsgReq req;
    req.set_cmd(19);
    req.set_strjson(std::string(size, 'j'));
    ocx::MsgRsp rsp;
    std::vector<double> us;
    for (auto _ : state) {
        ipc::CRpcControllerEx ctrl(g_host->conn.load());
        auto t0 = std::chrono::steady_clock::now();
        g_host->caller.PostMsgInfo(&ctrl, &req, &rsp, nullptr);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        if (ctrl.Failed() || rsp.intrsp() != int(size)) {
            state.SkipWithError(ctrl.ErrorText().c_str());
            break;
        }
    }
    Report(state, us, size, round, 1);
}

// The request's parse alone, from one block and from the pieces its received
// fragments leave it in: both copy the string field into the request once.
// A large frame's field is received into a string of its own, which the
// parse takes instead (placed).
enum class ParseFrom { Block, Fragments, Placed };

void BM_ParseRequest(benchmark::State &state, size_t size, ParseFrom from)
{
    ocx::MsgReq req;
    req.set_cmd(19);
    req.set_strjson(std::string(size, 'j'));
    const std::string block = req.SerializeAsString();
    ipc::CIpcTransProtocol protocol;
    std::vector<char> wire;
    std::vector<iovec> pieces;
    if (!protocol.PackMessage(block.data(), uint32_t(block.size()), wire)) {
        state.SkipWithError("request not packed");
        return;
    }
    // The pieces point into wire, which outlives the loop.
    protocol.ParseStream(
        wire.data(), uint32_t(wire.size()),
        ipc::CIpcTransProtocol::DeliverPartsFunction(
            [&](const iovec *parts, unsigned int count, uint32_t) { pieces.assign(parts, parts + count); }));
    // The placed field's string and the request's swap places at each parse.
    std::string placed = req.strjson();
    ipc::LargeField large;
    if (from == ParseFrom::Placed && !ipc::FindLargeField(block.data(), block.size(), size, &large)) {
        state.SkipWithError("field not found");
        return;
    }
    const ipc::MessageBytes bytes =
        from == ParseFrom::Block ? ipc::MessageBytes(block.data(), block.size())
        : from == ParseFrom::Fragments
            ? ipc::MessageBytes(nullptr, block.size(), pieces)
            : ipc::MessageBytes(nullptr, block.size(), pieces, ipc::PlacedField{&placed, large.at});
    ocx::MsgReq parsed;
    for (auto _ : state) {
        // As the link receives the next field: into the string it got back,
        // which keeps its length.
        if (from == ParseFrom::Placed)
            placed.resize(size);
        if (!bytes.ParseInto(&parsed) || parsed.strjson().size() != size) {
            state.SkipWithError("request not parsed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// 8 MiB less room for the envelope and message fields.
constexpr int64_t kLargest = 8 * 1024 * 1024 - 64;

void RegisterInterleaved()
{
    for (int round = 0; round < kRounds; ++round)
        for (size_t size : {size_t(128), size_t(64 * 1024), size_t(kLargest)}) {
            const std::string suffix = "/" + std::to_string(size) + "/round:" + std::to_string(round + 1);
            benchmark::RegisterBenchmark(("BM_RawSocketPair" + suffix).c_str(), BM_RawSocketPair, size, round)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("BM_PipeRpcPostMsgInfo" + suffix).c_str(), BM_PipeRpcPostMsgInfo, size, round)
                ->UseRealTime();
            if (size > 128)
                for (auto from :
                     {std::make_pair(ParseFrom::Block, "/block"), std::make_pair(ParseFrom::Fragments, "/fragments"),
                      std::make_pair(ParseFrom::Placed, "/placed")})
                    benchmark::RegisterBenchmark(("BM_ParseRequest" + suffix + from.second).c_str(), BM_ParseRequest,
                                                 size, from.first)
                        ->UseRealTime();
        }
}

} // namespace

int main(int argc, char **argv)
{
    // A private socket directory for this run, under TMPDIR, gone with the run
    // whichever way it ends (the sockets leave a subfolder behind).
    const char *tmpRoot = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmpRoot && *tmpRoot ? tmpRoot : "/tmp") + "/rpc-bench-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
        std::perror("rpc_bench: mkdtemp");
        return 1;
    }
    const std::string dir = tmpl;
    const pid_t owner = getpid();
    struct RemoveDir {
        std::string path;
        pid_t owner;
        ~RemoveDir()
        {
            std::error_code ec;
            if (getpid() == owner)
                std::filesystem::remove_all(path, ec);
        }
    } removeDir{dir, owner};
    chmod(dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);

    // Flags first: --help or a bad flag ends the run before a peer exists.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
        return 1;
    suite::UniqueFd raw(sv[0]), peer(sv[1]);
    // Fork before any thread exists.
    g_child = fork();
    if (g_child == 0) {
        raw.Reset();
        RunChild(peer.Release());
    }
    peer.Reset();
    g_rawFd = raw.Get();

    ipc::SetRpcDiagnostics(false);
    Host host;
    g_host = &host;
    host.frame.SetConnectCallback([&](ipc::ConnHandle h) { host.conn = h; });
    host.frame.SetAllowedProcessId(g_child);
    if (!host.frame.Init(&host.unused, &host.caller.Channel(), nullptr, PipeName(), ipc::kPipeBufferSize))
        return 1;
    for (int i = 0; i < 2000 && !host.conn.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!host.conn.load())
        return 1;

    RegisterInterleaved();
    std::string loadBefore;
    std::getline(std::ifstream("/proc/loadavg"), loadBefore);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios(loadBefore);

    host.frame.Uninit();
    raw.Reset();
    kill(g_child, SIGTERM);
    waitpid(g_child, nullptr, 0);
    return 0;
}
