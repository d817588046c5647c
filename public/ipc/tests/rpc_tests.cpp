/*
 * Tests for an RPC layer in which a caller's channel wraps protobuf requests in ipc_transfer
 * envelopes, a ProgramService answers them, an envelope codec encodes and decodes those envelopes,
 * and a framing protocol packs and reassembles them. Loopback connects the channel's send callback
 * straight to the service and the service's send callback straight back to the channel, so a
 * blocking call gets its answer before its own send returns. PendingCallFixture does the reverse:
 * it only records what was sent, so calls made on worker threads keep waiting until the test
 * answers or fails them. In these tests envelope type 0 is a request, 1 an answer and 2 an ack,
 * and errors travel as ipc::kEnvelopeError.
 */
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestServices.h"
#include "ipc/CEnvelopeCodec.h"
#include "ipc/CIpcTransProtocol.h"
#include "ipc/CRpcControllerEx.h"
#include "proto/ipc.pb.h"

using namespace testsvc;
using ipc::ipc_transfer;

namespace {

// Channel and service joined without a pipe: every sent request is served at
// once and its answer handed back to the channel.
struct Loopback {
    Caller caller;
    ProgramService service;
    // Each envelope is parsed back and kept in the order it was sent, so tests can check sequence,
    // type and user data after the call.
    std::vector<ipc_transfer> requests, answers;
    // Connection handle the service last answered on; it stays null until the service sends
    // something.
    ipc::ConnHandle servedOn = nullptr;

    Loopback()
    {
        // Runs on the calling thread. It records the request and hands it to the service at once,
        // and the service's answer re-enters the channel through the second callback before this
        // returns true.
        caller.Channel().SetSendCallback([this](const char *d, uint32_t n, ipc::ConnHandle conn) {
            ipc_transfer env;
            EXPECT_TRUE(env.ParseFromArray(d, int(n)));
            requests.push_back(env);
            service.OnRequest(conn, env);
            return true;
        });
        // Completes the loop: the answer goes into OnResponseReceived while the caller is still
        // inside its send.
        service.SetSendCallback([this](ipc::ConnHandle conn, const char *d, uint32_t n) {
            servedOn = conn;
            ipc_transfer env;
            EXPECT_TRUE(env.ParseFromArray(d, int(n)));
            answers.push_back(env);
            caller.Channel().OnResponseReceived(env);
            return true;
        });
    }
};

// The tests treat cmd as required, because a MsgReq without it is refused before sending. strjson
// is set only when non-empty, so the default leaves the field absent instead of empty.
ocx::MsgReq Msg(int cmd, const std::string &json = std::string())
{
    ocx::MsgReq req;
    req.set_cmd(cmd);
    if (!json.empty())
        req.set_strjson(json);
    return req;
}

} // namespace

TEST(RpcCall, RequestEnvelopeAndAnswer)
{
    Loopback lb;
    // The controller carries connection handle 7. The test later expects the service to have
    // answered on 7, so this handle is the connection the request goes out on.
    ipc::CRpcControllerEx ctrl(reinterpret_cast<ipc::ConnHandle>(uintptr_t(7)));
    ocx::MsgReq req = Msg(13, "{}");
    req.set_intparam(5);
    ocx::MsgRsp rsp;
    // With Loopback this call is already answered when the send returns.
    lb.caller.PostMsgInfo(&ctrl, &req, &rsp, nullptr);
    ASSERT_FALSE(ctrl.Failed()) << ctrl.ErrorText();
    EXPECT_EQ(rsp.cmd(), 13);
    EXPECT_EQ(rsp.strrsp(), "2");
    EXPECT_EQ(rsp.intrsp(), 5);

    ASSERT_EQ(lb.requests.size(), 1u);
    const ipc_transfer &env = lb.requests[0];
    // The first call on a fresh channel gets sequence 1. The user data is the calling thread's
    // kernel thread id.
    EXPECT_EQ(env.sequence(), 1u);
    EXPECT_EQ(env.type(), 0);
    EXPECT_EQ(env.method_name(), "PostMsgInfo");
    EXPECT_EQ(env.user_data(), int32_t(syscall(SYS_gettid)));
    // The answer goes back to the connection the request came from.
    EXPECT_EQ(lb.servedOn, reinterpret_cast<ipc::ConnHandle>(uintptr_t(7)));
    ASSERT_EQ(lb.answers.size(), 1u);
    // The answer has type 1 and echoes the request's sequence and user data.
    EXPECT_EQ(lb.answers[0].type(), 1);
    EXPECT_EQ(lb.answers[0].sequence(), 1u);
    EXPECT_EQ(lb.answers[0].user_data(), env.user_data());

    // A second call with the same controller takes the next sequence, 2. Both finished calls leave
    // nothing pending.
    lb.caller.PostMsgInfo(&ctrl, &req, &rsp, nullptr);
    EXPECT_EQ(lb.requests.back().sequence(), 2u);
    EXPECT_EQ(lb.caller.Channel().PendingCalls(), 0u);
}

// Calls begun one after another are all on their way before any answer;
// each finish gets its own call's answer, whatever order the answers come
// in, and an abandoned call leaves nothing waiting.
TEST(RpcCall, BegunCallsGetTheirOwnAnswersAndAnAbandonedOneLeavesNothing)
{
    Caller caller;
    std::vector<ipc_transfer> sent;
    // This callback only records requests and never answers, so every begun call stays pending.
    caller.Channel().SetSendCallback([&](const char *d, uint32_t n, ipc::ConnHandle) {
        ipc_transfer env;
        EXPECT_TRUE(env.ParseFromArray(d, int(n)));
        sent.push_back(env);
        return true;
    });
    const google::protobuf::MethodDescriptor *method =
        ocx::MainFrameService::descriptor()->FindMethodByName("PostMsgInfo");
    // The controller and request in each iteration go out of scope after BeginCall, so the begun
    // call is expected not to depend on either afterwards.
    std::vector<ipc::CRpcChannel::CallTicket> tickets(3);
    for (int i = 0; i < 3; ++i) {
        ipc::CRpcControllerEx ctrl(nullptr);
        const ocx::MsgReq req = Msg(20 + i);
        ASSERT_TRUE(caller.Channel().BeginCall(method, &ctrl, &req, &tickets[i])) << ctrl.ErrorText();
    }
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(caller.Channel().PendingCalls(), 3u);
    // Builds the type-1 answer for the i-th sent request by reusing its sequence. The cmd is 20+i,
    // so a mixed-up answer shows as the wrong cmd.
    auto answer = [&](size_t i) {
        ocx::MsgRsp rsp;
        rsp.set_cmd(20 + int(i));
        ipc_transfer env;
        env.set_sequence(sent[i].sequence());
        env.set_type(1);
        env.set_method_name("PostMsgInfo");
        env.set_message(rsp.SerializeAsString());
        caller.Channel().OnResponseReceived(env);
    };
    // Abandoned before any answer, ticket 1 reports Begun() false. Its later answer finds no
    // waiter and must change nothing.
    caller.Channel().AbandonCall(tickets[1]);
    EXPECT_FALSE(tickets[1].Begun());
    // The answers arrive in the order 2, 1, 0, so a match has to be made by sequence and not by
    // arrival order.
    answer(2);
    answer(1); // late: nobody waits for it
    answer(0);
    for (size_t i : {size_t(0), size_t(2)}) {
        ipc::CRpcControllerEx ctrl(nullptr);
        ocx::MsgRsp rsp;
        // Each ticket must yield its own cmd, 20 or 22, whichever answer came first.
        caller.Channel().FinishCall(tickets[i], &ctrl, &rsp);
        ASSERT_FALSE(ctrl.Failed()) << i << ctrl.ErrorText();
        EXPECT_EQ(rsp.cmd(), 20 + int(i));
    }
    // Two calls were finished and one abandoned, which leaves no entry behind.
    EXPECT_EQ(caller.Channel().PendingCalls(), 0u);
}

TEST(RpcCall, FailuresReachTheCaller)
{
    struct Case {
        const char *name;
        // Selects the call made below. Method 2 goes to a method the service does not serve.
        int method; // 1 PostMsgInfo, 2 PostOcxWndInfo (not served)
        ocx::MsgReq req;
        // Whether the request is expected to reach the service at all.
        bool sent;
        std::string error;
    } cases[] = {
        {"unknown method is answered", 2, {}, true, "Method PostOcxWndInfo is not served!"},
        {"handler failure is carried back", 1, Msg(kCmdFail), true, "handler refused"},
        {"response without required field", 1, Msg(kCmdNoRequiredField), true, "Response is missing required fields!"},
        {"request without required field is not sent", 1, ocx::MsgReq(), false, "Request is missing required fields!"},
    };
    // A fresh Loopback for each case, so the request and answer counts start at zero.
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        Loopback lb;
        ipc::CRpcControllerEx ctrl;
        if (c.method == 1) {
            ocx::MsgRsp rsp;
            lb.caller.PostMsgInfo(&ctrl, &c.req, &rsp, nullptr);
        } else {
            // This request is expected to be sent, and the service's refusal comes back as the
            // error.
            ocx::OcxWndReq req;
            req.set_ocxhwnd(3);
            ocx::OcxWndRsp rsp;
            lb.caller.PostOcxWndInfo(&ctrl, &req, &rsp, nullptr);
        }
        EXPECT_TRUE(ctrl.Failed());
        EXPECT_EQ(ctrl.ErrorText(), c.error);
        // The missing-required-field request is stopped on the caller's side, so the service sees
        // nothing.
        EXPECT_EQ(lb.requests.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            ASSERT_EQ(lb.answers.size(), 1u);
            // Every failure found by the service comes back as an error envelope whose text
            // becomes the controller's ErrorText.
            EXPECT_EQ(lb.answers[0].type(), ipc::kEnvelopeError);
        }
    }
}

TEST(RpcCall, RequestThatDoesNotParseIsNotHandled)
{
    ProgramService service;
    std::vector<ipc_transfer> answers;
    // Only the service is under test here, and each answer it sends is collected.
    service.SetSendCallback([&](ipc::ConnHandle, const char *d, uint32_t n) {
        answers.emplace_back();
        answers.back().ParseFromArray(d, int(n));
        return true;
    });
    ipc_transfer env;
    env.set_sequence(9);
    env.set_type(0);
    env.set_method_name("PostMsgInfo");
    env.set_user_data(1);
    ocx::MsgReq noCmd; // bytes without the required cmd
    std::string bytes;
    noCmd.set_strjson("x");
    // Partial serialization writes the message even though cmd is missing, which gives bytes the
    // service's parser must refuse.
    noCmd.SerializePartialToString(&bytes);
    env.set_message(bytes);
    service.OnRequest(nullptr, env);
    // The second request carries bytes the test expects not to parse at all.
    env.set_message("\xff\xff\xff");
    service.OnRequest(nullptr, env);
    // The handler is never reached for either request.
    EXPECT_EQ(service.calls, 0);
    ASSERT_EQ(answers.size(), 2u);
    for (auto &a : answers) {
        EXPECT_EQ(a.type(), ipc::kEnvelopeError);
        // Each error answer keeps the request's sequence 9, so the caller can still match it to
        // its call.
        EXPECT_EQ(a.message(), "Request parser failed!");
        EXPECT_EQ(a.sequence(), 9u);
    }
    // Envelopes of other types are not requests.
    env.set_type(1);
    // A type-1 envelope is not treated as a request and gets no answer at all.
    service.OnRequest(nullptr, env);
    EXPECT_EQ(answers.size(), 2u);
}

TEST(RpcCall, AnswerWithoutRequiredFieldFailsTheParse)
{
    Caller caller;
    // The answer is sent from inside the send callback, as in Loopback, but its MsgRsp lacks cmd.
    caller.Channel().SetSendCallback([&](const char *d, uint32_t n, ipc::ConnHandle) {
        ipc_transfer req;
        req.ParseFromArray(d, int(n));
        ipc_transfer ans;
        ans.set_sequence(req.sequence());
        ans.set_type(1);
        ans.set_method_name(req.method_name());
        ans.set_user_data(req.user_data());
        ocx::MsgRsp partial;
        partial.set_strrsp("no cmd");
        std::string bytes;
        // Partial serialization lets the answer go out without the required cmd.
        partial.SerializePartialToString(&bytes);
        ans.set_message(bytes);
        caller.Channel().OnResponseReceived(ans);
        return true;
    });
    ipc::CRpcControllerEx ctrl;
    ocx::MsgReq req = Msg(11);
    ocx::MsgRsp rsp;
    caller.PostMsgInfo(&ctrl, &req, &rsp, nullptr);
    // The channel itself refuses the incomplete answer with a parser failure. This differs from
    // the service-side "missing required fields" error in FailuresReachTheCaller.
    EXPECT_EQ(ctrl.ErrorText(), "Response parser failed!");
}

TEST(RpcCall, SendFailuresAndTimeOut)
{
    Caller caller;
    ocx::MsgReq req = Msg(11);
    ocx::MsgRsp rsp;
    {
        ipc::CRpcControllerEx ctrl;
        // With no send callback set, sending fails immediately and no wait happens.
        caller.PostMsgInfo(&ctrl, &req, &rsp, nullptr); // no send function yet
        EXPECT_EQ(ctrl.ErrorText(), "Send failed!");
    }
    // A callback that returns false fails the call in the same way.
    caller.Channel().SetSendCallback([](const char *, uint32_t, ipc::ConnHandle) { return false; });
    {
        ipc::CRpcControllerEx ctrl;
        caller.PostMsgInfo(&ctrl, &req, &rsp, nullptr);
        EXPECT_EQ(ctrl.ErrorText(), "Send failed!");
    }
    caller.Channel().SetSendCallback([](const char *, uint32_t, ipc::ConnHandle) { return true; });
    // The send now succeeds but nobody answers, so the call ends when the short timeout of 20
    // expires.
    caller.Channel().SetCallTimeout(20);
    {
        ipc::CRpcControllerEx ctrl;
        caller.PostMsgInfo(&ctrl, &req, &rsp, nullptr);
        EXPECT_EQ(ctrl.ErrorText(), "Wait for response failed!");
    }
    // Failed and timed-out calls remove their entries.
    EXPECT_EQ(caller.Channel().PendingCalls(), 0u);
    // A call without method, request or response does nothing.
    caller.Channel().CallMethod(nullptr, nullptr, &req, &rsp, nullptr);
}

TEST(RpcCall, LateAnswerDoesNotDisturbTheNextCall)
{
    Loopback lb;
    // While true, requests are only stored and never served, so the first call can only time out.
    bool swallow = true;
    // The first request is lost; the second is served.
    lb.caller.Channel().SetSendCallback([&](const char *d, uint32_t n, ipc::ConnHandle conn) {
        ipc_transfer env;
        env.ParseFromArray(d, int(n));
        if (swallow) {
            lb.requests.push_back(env);
            return true;
        }
        lb.service.OnRequest(conn, env);
        return true;
    });
    lb.caller.Channel().SetCallTimeout(10);
    // The late answer arrives after the time-out, before the entry goes.
    lb.caller.Channel().SetTimeoutHookForTest([&](uint64_t) {
        ASSERT_EQ(lb.requests.size(), 1u);
        lb.service.OnRequest(nullptr, lb.requests[0]);
    });
    ipc::CRpcControllerEx first;
    ocx::MsgReq req = Msg(13, "late");
    ocx::MsgRsp rsp;
    lb.caller.PostMsgInfo(&first, &req, &rsp, nullptr);
    // The late answer does not rescue the first call.
    EXPECT_EQ(first.ErrorText(), "Wait for response failed!");

    // From now on requests are served directly, the hook is cleared and the timeout is long.
    swallow = false;
    lb.caller.Channel().SetTimeoutHookForTest(nullptr);
    lb.caller.Channel().SetCallTimeout(5000);
    ipc::CRpcControllerEx second;
    req = Msg(14, "now");
    lb.caller.PostMsgInfo(&second, &req, &rsp, nullptr);
    ASSERT_FALSE(second.Failed()) << second.ErrorText();
    // The second call must receive its own answer for cmd 14 and not the stale one for cmd 13.
    EXPECT_EQ(rsp.cmd(), 14);
    EXPECT_EQ(rsp.strrsp(), "3");
}

// A call that is sent and not answered until the test answers it.
struct PendingCallFixture {
    Caller caller;
    // The send callback runs on the call threads while the test thread reads sent, so both sides
    // lock this mutex.
    std::mutex mutex;
    // The sequence and connection handle of each request sent, in the order sent.
    std::vector<std::pair<uint64_t, ipc::ConnHandle>> sent;
    PendingCallFixture()
    {
        // The timeout is set far beyond the test, so every call ends by an answer or an explicit
        // failure.
        caller.Channel().SetCallTimeout(60000); // never reached: the tests answer or fail the calls
        caller.Channel().SetSendCallback([this](const char *d, uint32_t n, ipc::ConnHandle conn) {
            ipc_transfer env;
            EXPECT_TRUE(env.ParseFromArray(d, int(n)));
            std::lock_guard<std::mutex> lock(mutex);
            sent.push_back({env.sequence(), conn});
            return true;
        });
    }
    // The thread copies this, ctrl and rsp by value. The fixture, the controller and the response
    // must therefore outlive the thread until it is joined.
    std::thread Call(ipc::ConnHandle conn, int cmd, ipc::CRpcControllerEx *ctrl, ocx::MsgRsp *rsp)
    {
        return std::thread([=] {
            ocx::MsgReq req = Msg(cmd, "{}");
            caller.PostMsgInfo(ctrl, &req, rsp, nullptr);
        });
    }
    size_t SentCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sent.size();
    }
    // Until n calls wait and `total` requests have gone out in all.
    void WaitPending(size_t n, size_t total)
    {
        // Polls in 1 ms steps, at most 10000 times, until enough calls wait and enough requests
        // have gone out. It then asserts exact equality. A gtest ASSERT inside this helper returns
        // only from the helper.
        for (int i = 0; i < 10000 && (caller.Channel().PendingCalls() < n || SentCount() < total); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(caller.Channel().PendingCalls(), n);
        ASSERT_EQ(SentCount(), total);
    }
    // Delivers a complete type-1 answer for the given sequence directly to the channel.
    void Answer(uint64_t sequence, int cmd, const std::string &text)
    {
        ocx::MsgRsp rsp;
        rsp.set_cmd(cmd);
        rsp.set_strrsp(text);
        ipc_transfer ans;
        ans.set_sequence(sequence);
        ans.set_type(1);
        ans.set_method_name("PostMsgInfo");
        // Because the user data changes with every answer, a successful match shows the channel
        // pairs answers by sequence only.
        ans.set_user_data(int32_t(sequence)); // a different "thread" each time
        ans.set_message(rsp.SerializeAsString());
        caller.Channel().OnResponseReceived(ans);
    }
};

TEST(RpcCall, AnswersForUnknownSequencesAreDropped)
{
    PendingCallFixture f;
    ipc::CRpcControllerEx ctrl;
    ocx::MsgRsp rsp;
    std::thread call = f.Call(nullptr, 13, &ctrl, &rsp);
    f.WaitPending(1, 1);
    // Reading sent without the lock is safe here only because WaitPending has already seen the one
    // send.
    const uint64_t real = f.sent.at(0).first;
    // 5,000 stray answers, each a valid answer that would be wrong for the call.
    for (uint64_t seq = real + 1; seq <= real + 5000; ++seq)
        f.Answer(seq, 666, "stray");
    // None of the 5000 strays may finish or remove the real call.
    EXPECT_EQ(f.caller.Channel().PendingCalls(), 1u) << "the real call still waits";
    // Only the answer carrying the real sequence completes the call, and it carries cmd 13.
    f.Answer(real, 13, "real");
    call.join();
    ASSERT_FALSE(ctrl.Failed()) << ctrl.ErrorText();
    EXPECT_EQ(rsp.cmd(), 13);
    EXPECT_EQ(rsp.strrsp(), "real");
    EXPECT_EQ(f.caller.Channel().PendingCalls(), 0u);
}

TEST(RpcCall, EndedConnectionFailsOnlyItsOwnCallsAtOnce)
{
    PendingCallFixture f;
    const auto connA = reinterpret_cast<ipc::ConnHandle>(uintptr_t(1));
    const auto connB = reinterpret_cast<ipc::ConnHandle>(uintptr_t(2));
    // Two controllers use connection A and one uses B, and the send callback records each
    // request's connection.
    ipc::CRpcControllerEx a1(connA), a2(connA), b(connB);
    ocx::MsgRsp ra1, ra2, rb;
    std::thread t1 = f.Call(connA, 13, &a1, &ra1);
    std::thread t2 = f.Call(connA, 14, &a2, &ra2);
    std::thread t3 = f.Call(connB, 15, &b, &rb);
    f.WaitPending(3, 3);
    // Both calls on A must fail at once with the wait error, long before the 60000 timeout, while
    // B's call keeps waiting.
    f.caller.Channel().FailCallsOn(connA);
    t1.join();
    t2.join();
    EXPECT_EQ(a1.ErrorText(), "Wait for response failed!");
    EXPECT_EQ(a2.ErrorText(), "Wait for response failed!");
    EXPECT_EQ(f.caller.Channel().PendingCalls(), 1u) << "the other connection's call still waits";
    uint64_t seqB = 0;
    // Finds B's sequence among the recorded sends, so the test can answer exactly that call.
    for (const auto &s : f.sent)
        if (s.second == connB)
            seqB = s.first;
    f.Answer(seqB, 15, "b");
    t3.join();
    ASSERT_FALSE(b.Failed()) << b.ErrorText();
    EXPECT_EQ(rb.strrsp(), "b");

    // Failing every call: the uninitialised frame.
    ipc::CRpcControllerEx c;
    ocx::MsgRsp rc;
    // Uses a null connection this time. FailAllCalls must still fail it.
    std::thread t4 = f.Call(nullptr, 16, &c, &rc);
    // One call is waiting, and four requests have been sent over the whole test.
    f.WaitPending(1, 4);
    f.caller.Channel().FailAllCalls();
    t4.join();
    EXPECT_EQ(c.ErrorText(), "Wait for response failed!");
    EXPECT_EQ(f.caller.Channel().PendingCalls(), 0u);
}

TEST(RpcCall, AckAnswersWithTheTextAndAckSuffix)
{
    ProgramService service;
    ipc_transfer sent;
    ipc::ConnHandle to = nullptr;
    service.SetSendCallback([&](ipc::ConnHandle conn, const char *d, uint32_t n) {
        to = conn;
        // The send succeeds only if the service's bytes parse as an envelope.
        return sent.ParseFromArray(d, int(n));
    });
    service.SendAck(reinterpret_cast<ipc::ConnHandle>(uintptr_t(3)), "hello");
    EXPECT_EQ(to, reinterpret_cast<ipc::ConnHandle>(uintptr_t(3)));
    // An ack has type 2, sequence 0 and no method, and its text is the given text followed by
    // ":ack".
    EXPECT_EQ(sent.type(), 2);
    EXPECT_EQ(sent.sequence(), 0u);
    EXPECT_EQ(sent.message(), "hello:ack");
    EXPECT_EQ(sent.method_name(), "");
}

TEST(EnvelopeCodec, SameBytesAsTheGeneratedClassAndRequiredFields)
{
    struct Case {
        uint64_t seq;
        int32_t type, user;
        std::string method, json;
    } cases[] = {
        {1, 0, 1234, "PostMsgInfo", "{}"},
        {uint64_t(int64_t(-5)), 3, -7, "", ""},
        {0, 2, 0, "x", std::string(100000, 'q')},
    };
    for (const Case &c : cases) {
        ocx::MsgReq req = Msg(19, c.json);
        ipc::CByteBuffer encoded;
        ASSERT_TRUE(ipc::CEnvelopeCodec::Encode(c.seq, c.type, c.method, req, c.user, encoded));
        ipc_transfer ref;
        ref.set_sequence(c.seq);
        ref.set_type(c.type);
        ref.set_method_name(c.method);
        ref.set_message(req.SerializeAsString());
        ref.set_user_data(c.user);
        // The codec's output must be byte-identical to what the generated class serializes.
        EXPECT_EQ(std::string(encoded.data(), encoded.size()), ref.SerializeAsString());

        ipc::EnvelopeView view;
        // Decoding the codec's own bytes must give back every field, with the message read through
        // message and messageLength.
        ASSERT_TRUE(ipc::CEnvelopeCodec::Decode(encoded.data(), encoded.size(), &view));
        EXPECT_EQ(view.sequence, c.seq);
        EXPECT_EQ(view.type, c.type);
        EXPECT_EQ(view.userData, c.user);
        EXPECT_EQ(view.methodName, c.method);
        EXPECT_EQ(std::string(view.message, view.messageLength), ref.message());
    }
    // Each required field missing in turn, and cut or damaged bytes, fail.
    for (int drop = 1; drop <= 5; ++drop) {
        ipc_transfer env;
        if (drop != 1)
            env.set_sequence(1);
        if (drop != 2)
            env.set_type(0);
        if (drop != 3)
            env.set_method_name("m");
        if (drop != 4)
            env.set_message("abc");
        if (drop != 5)
            env.set_user_data(1);
        std::string bytes = env.SerializePartialAsString();
        ipc::EnvelopeView view;
        EXPECT_FALSE(ipc::CEnvelopeCodec::Decode(bytes.data(), bytes.size(), &view)) << drop;
    }
    ipc_transfer env;
    env.set_sequence(1);
    env.set_type(0);
    env.set_method_name("m");
    env.set_message("abcdef");
    env.set_user_data(1);
    std::string bytes = env.SerializeAsString();
    ipc::EnvelopeView view;
    // Removing the last 3 bytes cuts the envelope short, so decoding must fail.
    EXPECT_FALSE(ipc::CEnvelopeCodec::Decode(bytes.data(), bytes.size() - 3, &view));
    // A trailing zero byte would be read as a tag with field number 0, which protobuf does not
    // allow.
    bytes.push_back('\0');
    EXPECT_FALSE(ipc::CEnvelopeCodec::Decode(bytes.data(), bytes.size(), &view));
}

// Lengths and tags are read as the generated parser reads them: at most five
// bytes, below 2 GiB. Read as a 32-bit varint, 2^32+1 would be taken as 1.
TEST(EnvelopeCodec, LengthsTheGeneratedParserRefusesAreRefused)
{
    const std::string head("\x08\x01\x10\x00", 4);        // sequence 1, type 0
    const std::string method("\x1a\x01m", 3);             // "m"
    const std::string message("\x22\x01x", 3);            // "x"
    const std::string tail("\x28\x01", 2);                // user data 1
    const std::string above4G("\x81\x80\x80\x80\x10", 5); // 2^32+1
    // Each case is given to both the codec and the generated parser, which must agree on accepting
    // or refusing it.
    struct Case {
        const char *what;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"plain", head + method + message + tail, true},
        {"message length 2^32+1", head + method + "\x22" + above4G + "x" + tail, false},
        {"method length 2^32+1", head + "\x1a" + above4G + "m" + message + tail, false},
        {"message length 1 in six bytes", head + method + std::string("\x22\x81\x80\x80\x80\x80\x00x", 8) + tail,
         false},
        {"message length 1 padded to five bytes", head + method + std::string("\x22\x81\x80\x80\x80\x00x", 7) + tail,
         true},
        {"message length 2^31", head + method + "\x22\x80\x80\x80\x80\x08" + tail, false},
        {"unknown field of length 2^32+1", head + method + message + "\x32" + above4G + "u" + tail, false},
        {"unknown field in a group, length 2^32+1", head + method + message + "\x33\x3a" + above4G + "u\x34" + tail,
         false},
        {"unknown field in a group", head + method + message + "\x33\x3a\x01u\x34" + tail, true},
        {"field number 0", head + method + message + "\x02\x01u" + tail, false},
        {"tag in six bytes", head + method + message + std::string("\xa8\x80\x80\x80\x80\x00\x01", 7), false},
    };
    // For accepted input the codec's message bytes must equal the generated parser's message
    // field.
    for (const Case &c : cases) {
        ipc::EnvelopeView view;
        EXPECT_EQ(ipc::CEnvelopeCodec::Decode(c.bytes.data(), c.bytes.size(), &view), c.accepted) << c.what;
        ipc_transfer generated;
        EXPECT_EQ(generated.ParseFromString(c.bytes), c.accepted) << c.what << " (generated parser)";
        if (c.accepted) {
            EXPECT_EQ(std::string(view.message, view.messageLength), generated.message()) << c.what;
        }
    }
}

// A request goes out as pieces with its large field left where it lies, the
// same bytes as before on the wire, and is read back from the received
// fragments where they lie.
TEST(EnvelopeCodec, LargeFieldIsSentAndReadInPlace)
{
    // The sizes run from empty to just under the protocol's largest message. The expectation below
    // places the field by reference only when its size is at least CGatherBuffer::kChunk.
    const size_t sizes[] = {0, 128, 200000, ipc::CIpcTransProtocol::kMaxMessage - 64};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        ocx::MsgReq req = Msg(19, std::string(size, 'j'));
        ipc::CByteBuffer whole;
        ASSERT_TRUE(ipc::CEnvelopeCodec::Encode(7, 0, "PostMsgInfo", req, 99, whole));
        ipc::CGatherBuffer gathered;
        // EncodeParts produces a list of iovec pieces in place of one buffer. Joined together, the
        // pieces must equal Encode's output.
        ASSERT_TRUE(ipc::CEnvelopeCodec::EncodeParts(7, 0, "PostMsgInfo", req, 99, gathered));
        std::string joined;
        bool fieldInPlace = false;
        for (const iovec &p : gathered.Parts()) {
            joined.append(static_cast<const char *>(p.iov_base), p.iov_len);
            // A piece that points at the request's own strjson storage shows the field was
            // referenced and not copied.
            fieldInPlace = fieldInPlace || p.iov_base == req.strjson().data();
        }
        ASSERT_EQ(joined, std::string(whole.data(), whole.size()));
        EXPECT_EQ(fieldInPlace, size >= ipc::CGatherBuffer::kChunk);
        if (fieldInPlace) {
            // When the field is referenced, fewer than 1024 bytes are copied in total.
            EXPECT_LT(gathered.CopiedBytes(), 1024u);
        }

        // Framed from the pieces: the bytes of framing the joined envelope.
        ipc::CIpcTransProtocol packWhole, packPieces;
        std::vector<char> wire, headers;
        std::vector<iovec> frames;
        ASSERT_TRUE(packWhole.PackMessage(whole.data(), uint32_t(whole.size()), wire));
        const std::vector<iovec> &parts = gathered.Parts();
        // PackParts frames the pieces, using the given total size. The resulting frames, read in
        // order, must equal PackMessage's bytes for the joined envelope.
        ASSERT_TRUE(
            packPieces.PackParts(parts.data(), unsigned(parts.size()), uint32_t(gathered.Size()), headers, frames));
        std::string framed;
        for (const iovec &f : frames)
            framed.append(static_cast<const char *>(f.iov_base), f.iov_len);
        ASSERT_TRUE(framed == std::string(wire.data(), wire.size()));

        // Read back whole in one chunk (no join) and in odd chunks.
        for (size_t chunk : {wire.size(), size_t(65521)}) {
            ipc::CIpcTransProtocol reader;
            int delivered = 0;
            // Receives the message as fragments (pointer list, count and total length) and decodes
            // it across them without joining.
            auto check = [&](const iovec *got, unsigned int count, uint32_t length) {
                ++delivered;
                ipc::EnvelopeView view;
                ASSERT_TRUE(ipc::CEnvelopeCodec::Decode(got, count, length, &view));
                EXPECT_EQ(view.sequence, 7u);
                EXPECT_EQ(view.methodName, "PostMsgInfo");
                EXPECT_EQ(view.userData, 99);
                ocx::MsgReq back;
                // The request is parsed out of the fragmented message. Text() must give the same
                // bytes the request serializes to.
                ASSERT_TRUE(view.Message().ParseInto(&back));
                EXPECT_TRUE(back.strjson() == req.strjson());
                EXPECT_EQ(view.Message().Text(), req.SerializeAsString());
                // A cut envelope does not decode.
                if (count > 1) {
                    std::vector<iovec> cut(got, got + count - 1);
                    EXPECT_FALSE(ipc::CEnvelopeCodec::Decode(cut.data(), unsigned(cut.size()),
                                                             length - got[count - 1].iov_len, &view));
                }
            };
            // Feeds the stream chunk by chunk. The callback runs whenever a full message has been
            // assembled.
            for (size_t at = 0; at < wire.size(); at += chunk)
                reader.ParseStream(wire.data() + at, uint32_t(std::min(chunk, wire.size() - at)),
                                   ipc::CIpcTransProtocol::DeliverPartsFunction(check));
            // However the stream is chunked, exactly one message is delivered.
            EXPECT_EQ(delivered, 1);
            if (chunk == wire.size()) {
                // Fed whole, the message is delivered from the caller's buffer with no bytes
                // copied.
                EXPECT_EQ(reader.BytesCopied(), 0u);
            }
        }
    }
}

namespace {
// Writes v as a protobuf varint, 7 bits per byte, low bits first, with 0x80 marking each byte that
// has a successor. For example, 300 becomes 0xAC 0x02: the low seven bits 0x2C plus 0x80, then
// 300>>7 = 2.
std::string Varint(uint64_t v)
{
    std::string s;
    for (; v >= 0x80; v >>= 7)
        s += char(v | 0x80);
    return s + char(v);
}
// A varint field: the tag is the field number shifted left by 3 with wire type 0, so field 1 gives
// tag 0x08.
std::string VarintField(int number, uint64_t v)
{
    return Varint(uint64_t(number) << 3) + Varint(v);
}
// A length-delimited field: the tag uses wire type 2, so field 2 gives 0x12, followed by the
// value's length as a varint and then the value.
std::string BytesField(int number, const std::string &value)
{
    return Varint(uint64_t(number) << 3 | 2) + Varint(value.size()) + value;
}
} // namespace

TEST(MessageBytes, PlacedFieldIsTakenAndTheMessageIsAsParsed)
{
    // Both values are longer than the 64*1024 passed to FindLargeField below.
    const std::string big(300000, 'b'), other(70000, 'o');
    struct Case {
        const char *name;
        std::string bytes;
        bool taken;
    } cases[] = {
        {"field alone", VarintField(1, 5) + BytesField(2, big), true},
        {"fields after it", VarintField(1, 5) + BytesField(2, big) + BytesField(3, "p") + VarintField(4, 9), true},
        {"another field of the message", BytesField(2, "j") + VarintField(1, 6) + BytesField(3, big), true},
        {"the same field again after it", VarintField(1, 7) + BytesField(2, big) + BytesField(2, "later"), true},
        {"two large fields", VarintField(1, 7) + BytesField(2, big) + BytesField(3, other), true},
        {"unknown field", VarintField(1, 8) + BytesField(9, big) + BytesField(3, "p"), false},
        {"required field missing", BytesField(2, big), true},
        {"bad bytes after it",
         VarintField(1, 8) + BytesField(2, big) +
             "\x1a\x05"
             "ab",
         true},
    };
    ocx::MsgReq reused; // as the per-thread request: earlier fields must not stay
    reused.set_strparam("left over");
    reused.set_intparam(3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ipc::LargeField large;
        // FindLargeField must find a field in every case and report its value's offset (at) and
        // length.
        ASSERT_TRUE(ipc::FindLargeField(c.bytes.data(), c.bytes.size(), 64 * 1024, &large));
        ocx::MsgReq expected;
        // The generated parser's verdict is the reference. Where cmd is missing it fails, yet the
        // field can still be taken.
        const bool parses = expected.ParseFromString(c.bytes);
        // The message in odd pieces, the field's value apart.
        std::vector<iovec> parts;
        // The whole message, including the field's region, is cut into 8191-byte pieces.
        for (size_t at = 0; at < c.bytes.size(); at += 8191)
            parts.push_back(
                iovec{const_cast<char *>(c.bytes.data()) + at, std::min<size_t>(8191, c.bytes.size() - at)});
        // The field's value is copied into its own string. PlacedField tells MessageBytes that
        // this string holds the value found at offset large.at.
        std::string placed = c.bytes.substr(large.at, large.length);
        const char *placedData = placed.data();
        ipc::MessageBytes bytes(nullptr, c.bytes.size(), parts, ipc::PlacedField{&placed, large.at});
        // MessageBytes must succeed or fail exactly where the generated parser does. On success it
        // must leave reused equal to a fresh parse, with nothing from earlier cases.
        EXPECT_EQ(parses, bytes.ParseInto(&reused));
        if (parses) {
            EXPECT_EQ(expected.SerializeAsString(), reused.SerializeAsString());
        }
        // taken means the placed string's storage was moved into the message, which shows up as a
        // changed data pointer. For the unknown field the storage is expected to stay where it is.
        EXPECT_EQ(c.taken, placed.data() != placedData);
    }
}
