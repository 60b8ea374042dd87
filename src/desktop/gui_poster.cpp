#include "gui_poster.hpp"

#include <QMetaObject>

namespace kovrane::desktop {

GuiPoster::GuiPoster(QObject* target) : gate_(std::make_shared<Gate>()) { gate_->target = target; }

void GuiPoster::post(std::function<void()> work) const {
    std::lock_guard guard(gate_->mutex);
    if (!gate_->target) return;
    // The gate travels with the work: a close between posting and running drops it.
    QMetaObject::invokeMethod(
        gate_->target,
        [gate = gate_, work = std::move(work)] {
            {
                std::lock_guard check(gate->mutex);
                if (!gate->target) return;
            }
            work();
        },
        Qt::QueuedConnection);
}

void GuiPoster::close() {
    std::lock_guard guard(gate_->mutex);
    gate_->target = nullptr;
}

}  // namespace kovrane::desktop
