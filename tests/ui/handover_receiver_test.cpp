// The running instance's end of the hand-over: a list is taken at once and added in slices, at
// most a bound of names at a time, and a section that went missing is made again.

#include "platform/handover_section.h"
#include "platform/instance_lock.h"
#include "support/temp_folder.h"
#include "ui/main/handover_receiver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 20000; // bound of every wait; reached only when something is broken

// The flag byte of the section file at `path`, or -1.
int FlagOf(const std::string& path) {
    unsigned char flag = 0;
    const int fd = ::open(path.c_str(), O_RDONLY);
    const bool read = fd >= 0 && ::pread(fd, &flag, 1, 0) == 1;
    if (fd >= 0)
        ::close(fd);
    return read ? flag : -1;
}

// Writes `names` into the section at `path` as a second start does.
bool Send(const std::string& path, const std::vector<std::string>& names) {
    HandOverSection sender(path);
    if (sender.OpenLive() != HandOverSection::LiveResult::Ready || !sender.Map() ||
        !sender.TakeTurn())
        return false;
    sender.WriteList(names);
    return true;
}

std::vector<std::string> NumberedNames(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back("/m/" + std::to_string(i) + ".mod");
    return names;
}

} // namespace

class HandOverReceiverTest : public QObject {
    Q_OBJECT

private:
    // A receiver in a folder of its own, whose lock is held as the running instance holds it.
    struct Rig {
        explicit Rig(std::function<void(const std::string&)> add = nullptr)
            : Lock(InstanceLock::PathFor(Folder / HandOverSection::kName)),
              Receiver(
                  [this, add](const std::string& name) {
                      Added.push_back(name);
                      if (add)
                          add(name);
                  },
                  [this] { ++Raised; }, [this](const char* text) { Errors.push_back(text); },
                  Folder / HandOverSection::kName) {
            Lock.TryAcquire();
            Receiver.Create();
        }
        std::string Path() const { return Folder / HandOverSection::kName; }

        TempFolder Folder;
        InstanceLock Lock;
        std::vector<std::string> Added;
        int Raised = 0;
        std::vector<std::string> Errors;
        THandOverReceiver Receiver;
    };

private Q_SLOTS:
    void ALongListIsTakenAtOnceAndAddedInSlices() {
        // Each file takes a while to add, as a module whose name is read on adding does.
        Rig rig(
            [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
        const std::vector<std::string> names = NumberedNames(200);
        QVERIFY(Send(rig.Path(), names));

        rig.Receiver.Poll();
        QCOMPARE(FlagOf(rig.Path()), 0); // the next sender need not wait for the adding
        QCOMPARE(rig.Raised, 1);
        QVERIFY2(rig.Receiver.Waiting() > 0, "the whole list was added in one go");
        QVERIFY(rig.Added.size() < names.size());
        QVERIFY(QApplication::overrideCursor() != nullptr &&
                QApplication::overrideCursor()->shape() == Qt::WaitCursor);

        // The event loop runs between the slices.
        QVERIFY(QTest::qWaitFor([&] { return rig.Receiver.Waiting() == 0; }, kWaitMs));
        QCOMPARE(rig.Added, names);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(rig.Errors.empty());
    }

    void OneHandOverCarriesAtMostTheBound() {
        Rig rig;
        QVERIFY(Send(rig.Path(), NumberedNames(THandOverReceiver::kMaxNames + 5)));
        rig.Receiver.Poll();
        QVERIFY(QTest::qWaitFor([&] { return rig.Receiver.Waiting() == 0; }, kWaitMs));
        QCOMPARE(rig.Added.size(), THandOverReceiver::kMaxNames);
        QCOMPARE(rig.Added.back(), NumberedNames(THandOverReceiver::kMaxNames).back());
    }

    void NamesStillWaitingAreAddedWhenTheWindowGoes() {
        Rig rig(
            [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
        QVERIFY(Send(rig.Path(), NumberedNames(100)));
        rig.Receiver.Poll();
        QVERIFY(rig.Receiver.Waiting() > 0);
        rig.Receiver.Close();
        QCOMPARE(rig.Added, NumberedNames(100));
        QVERIFY2(::access(rig.Path().c_str(), F_OK) != 0, "the section file stays");
    }

    void ASectionRemovedByAnotherProgramIsMadeAgain() {
        Rig rig;
        QCOMPARE(::unlink(rig.Path().c_str()), 0); // a cleaner of the runtime folder
        rig.Receiver.Poll();                       // sees it gone
        rig.Receiver.Poll();                       // makes it again
        QVERIFY(Send(rig.Path(), {"/back.mod"}));
        rig.Receiver.Poll();
        QCOMPARE(rig.Added, std::vector<std::string>{"/back.mod"});
        QVERIFY(rig.Errors.empty());
    }
};

QTEST_MAIN(HandOverReceiverTest)
#include "handover_receiver_test.moc"
