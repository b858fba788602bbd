#pragma once
// APP_HANDLE: the process-wide application handle, empty at start and set once by the setup hook (a second
// set is ignored, it is never cleared). Readers get a copy of the shared handle and never block on the
// main thread; while it is empty they do nothing.
#include <memory>
#include <mutex>

#include "desktop/app_handle.hpp"

namespace tinkerly::core {

class AppHandleHolder {
public:
    // Returns false (and keeps the first handle) when a handle was already set.
    bool set(std::shared_ptr<desktop::AppHandle> handle) {
        std::lock_guard lock(mutex_);
        if (handle_) return false;
        handle_ = std::move(handle);
        return true;
    }
    std::shared_ptr<desktop::AppHandle> get() const {
        std::lock_guard lock(mutex_);
        return handle_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<desktop::AppHandle> handle_;
};

inline AppHandleHolder& app_handle() {
    static AppHandleHolder holder;
    return holder;
}

}  // namespace tinkerly::core
