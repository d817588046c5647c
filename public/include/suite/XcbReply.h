// The owner of an xcb reply: xcb hands each reply to its caller, who frees
// it with free() once, on every path out of a scope.
//   const suite::XcbReply<xcb_query_tree_reply_t> tree =
//       suite::Reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
// Header-only: a library that talks to the X server includes it without a new edge.
#pragma once

#include <cstdlib>
#include <memory>

namespace suite {

template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> XcbReply<T> Reply(T *reply)
{
    return XcbReply<T>(reply, &std::free);
}

} // namespace suite
