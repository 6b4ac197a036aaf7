#pragma once

// What the connection to the paging server is doing. Idle: no connection;
// Connecting: a connect is under way; Waiting: the frame is written and its
// answer awaited; Unreachable: the last connect or name lookup failed.
enum class LinkState { Idle, Connecting, Waiting, Unreachable };
