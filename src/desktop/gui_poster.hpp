#pragma once
// Carries work from worker threads to the GUI thread. Answers and events of the
// core arrive on pool threads and may still arrive while the window is being torn
// down, so posting goes through a gate that is shut before the target dies.
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace kovrane::desktop {

class GuiPoster {
public:
    explicit GuiPoster(QObject* target);

    // Runs `work` on the target's thread later; dropped once closed.
    void post(std::function<void()> work) const;
    // After this returns, no posted work reaches the target any more.
    void close();

private:
    struct Gate {
        std::mutex mutex;
        QObject* target = nullptr;
    };
    std::shared_ptr<Gate> gate_;
};

}  // namespace kovrane::desktop
