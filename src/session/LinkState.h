#pragma once

// Where the connection of the current request stands.
enum class LinkState {
    Idle,        // no connection
    Connecting,  // a look-up or connect is under way
    Waiting,     // the frame is written, its answer awaited
    Unreachable, // the last connect or look-up failed
};
