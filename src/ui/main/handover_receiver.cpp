#include "ui/main/handover_receiver.h"

#include <cstdio>

THandOverReceiver::THandOverReceiver(std::function<void(const std::string&)> addFile,
                                     std::function<void()> bringToFront,
                                     std::function<void(const char*)> showError,
                                     std::string sectionPath)
    : AddFile_(std::move(addFile)), BringToFront_(std::move(bringToFront)),
      ShowError_(std::move(showError)), Section_(std::move(sectionPath)),
      Slices_(
          kSliceMs, [this] { return !Backlog_.empty(); }, [this] { AddNext(); }) {}

void THandOverReceiver::Create() {
    Closed_ = false;
    if (!Section_.Create()) {
        ShowError_("Could not open MMF for IPC.");
        ShowError_("Could not map MMF for IPC!");
    }
}

void THandOverReceiver::Poll() {
    if (Closed_)
        return;
    // Made again when it went missing, was replaced or was found damaged at an earlier tick.
    if (!Section_.IsOpen() && !Section_.Create())
        return;
    HandOverTake take = Section_.TakePending(kMaxNames);
    switch (take.status) {
    case HandOverTake::Status::NothingPending:
        if (!Section_.IsStillAtPath())
            Section_.Close();
        return;
    case HandOverTake::Status::Damaged:
        // Closed before the box: the ticks that run while it is open find nothing to poll, and
        // the one after it makes the section again.
        CloseSection();
        ShowError_("Could not map MMF for IPC!");
        return;
    case HandOverTake::Status::Taken:
        break;
    }
    if (take.cut)
        std::fprintf(stderr,
                     "vorkalin: a second start handed over more than %zu files; only the first "
                     "%zu are added\n",
                     kMaxNames, kMaxNames);
    for (std::string& name : take.names) {
        // A relative name would be judged from this process's folder, not the sender's.
        if (name.front() == '/')
            Backlog_.push_back(std::move(name));
    }
    BringToFront_();
    Slices_.Run();
}

void THandOverReceiver::AddNext() {
    const std::string name = std::move(Backlog_.front());
    Backlog_.pop_front();
    AddFile_(name);
}

void THandOverReceiver::Close() {
    Slices_.Finish();
    CloseSection();
    Closed_ = true;
}

void THandOverReceiver::CloseSection() {
    if (Section_.IsOpen())
        Section_.Remove();
    Section_.Close();
}
