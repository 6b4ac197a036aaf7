#pragma once

#include <thread>

// Loads the system's font configuration on a second thread while Qt
// connects to the display: reading fontconfig's files is the longest step
// before the first caption can be measured, and nothing else at start needs
// it. wait() is called before the first window is built, so only one
// thread ever loads the configuration.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    void wait();

private:
    std::thread m_thread;
};
