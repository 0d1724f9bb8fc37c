/*
 * Plays sound through libpulse's threaded mainloop. Open builds the loop and a context and starts
 * the loop thread. Then, under the mainloop lock, it arms a deadline and lets ConnectStream wait
 * through Wait, first for the context and then for the stream to become ready. The state callbacks
 * and OnDeadline only signal, so each Wait wakes and rechecks. Once the stream is ready, OnWrite
 * runs on the loop thread and fills the space the server offers through the caller's fill
 * function. Every failure path ends in Close, which tears things down in reverse order.
 */
#include "sound/pulse_output.h"

#include <pulse/pulseaudio.h>

namespace {

// Sets the properties the desktop's sound settings show for the program and its stream.
pa_proplist* ProgramProperties() {
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "vorKalin");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "vorkalin");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "vorkalin");
    return properties;
}

} // namespace

PulseOutput::~PulseOutput() {
    Close();
}

int PulseOutput::BufferFramesFor(int rate) {
    // For example, 44100 Hz gives 2048 frames, 22050 Hz gives 1024 and 8000 Hz gives 512.
    return rate >= 32000 ? 2048 : rate >= 16000 ? 1024 : 512;
}

std::string PulseOutput::LibraryVersionString() {
    return std::string("PulseAudio ") + pa_get_library_version();
}

bool PulseOutput::Open(const OutputFormat& format, FillFunction fill, void* context, bool paused,
                       std::string& reason) {
    // A second Open first ends whatever is open, so it starts from nothing. The fill function and
    // format are stored before any callback can run.
    Close();
    Fill_ = fill;
    FillContext_ = context;
    Format_ = format;
    FrameBytes_ = format.BytesPerFrame();
    BufferFrames_ = BufferFramesFor(format.rate);

    Loop_ = pa_threaded_mainloop_new();
    if (Loop_ == nullptr) {
        reason = "cannot make the PulseAudio main loop";
        return false;
    }
    pa_proplist* properties = ProgramProperties();
    Context_ =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(Loop_), "vorKalin", properties);
    pa_proplist_free(properties);
    if (Context_ == nullptr) {
        reason = "cannot make a PulseAudio context";
        Close();
        return false;
    }
    pa_context_set_state_callback(Context_, &PulseOutput::OnContextState, this);
    if (pa_context_connect(Context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        reason = pa_strerror(pa_context_errno(Context_));
        Close();
        return false;
    }
    // The loop thread starts only after the state callback is set, so the first state change
    // already reaches OnContextState.
    if (pa_threaded_mainloop_start(Loop_) < 0) {
        reason = "cannot start the PulseAudio main loop";
        Close();
        return false;
    }
    pa_threaded_mainloop_lock(Loop_);
    // A server that takes the connection but never answers (stopped, say) must not hold the
    // program: the wait ends at a deadline.
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(Loop_);
    timeval when{};
    // The deadline is absolute: the current time plus kAnswerTimeoutUs.
    pa_timeval_add(pa_gettimeofday(&when), kAnswerTimeoutUs);
    // This is cleared before the timer exists, so the timeout of an earlier Open cannot end this
    // one's wait.
    TimedOut_ = false;
    // The timer is made under the lock, so its callback, which runs on the loop thread, cannot set
    // TimedOut_ before ConnectStream is waiting.
    pa_time_event* deadline = api->time_new(api, &when, &PulseOutput::OnDeadline, this);
    const bool ready = ConnectStream(paused, reason);
    // The timer is freed on success and on failure alike, under the lock, so OnDeadline cannot
    // reach this object after Open returns.
    api->time_free(deadline);
    pa_threaded_mainloop_unlock(Loop_);
    // Close takes the mainloop lock itself, so it runs only after the unlock.
    if (!ready)
        Close();
    return ready;
}

// Mainloop lock held.
bool PulseOutput::ConnectStream(bool paused, std::string& reason) {
    // A signal only says that something changed, so the state is read again after every Wait.
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(Context_);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            reason = pa_strerror(pa_context_errno(Context_));
            return false;
        }
        if (!Wait(reason))
            return false;
    }

    // Eight-bit sound is unsigned and 16-bit sound is native-endian signed, matching the bytes
    // RenderPath writes.
    const pa_sample_spec sample{Format_.eightBit ? PA_SAMPLE_U8 : PA_SAMPLE_S16NE,
                                static_cast<std::uint32_t>(Format_.rate),
                                static_cast<std::uint8_t>(Format_.channels)};
    pa_channel_map map;
    pa_channel_map_init_auto(&map, sample.channels, PA_CHANNEL_MAP_DEFAULT);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    Stream_ = pa_stream_new_with_proplist(Context_, "Music", &sample, &map, properties);
    pa_proplist_free(properties);
    if (Stream_ == nullptr) {
        reason = pa_strerror(pa_context_errno(Context_));
        return false;
    }
    pa_stream_set_state_callback(Stream_, &PulseOutput::OnStreamState, this);
    pa_stream_set_write_callback(Stream_, &PulseOutput::OnWrite, this);

    // The target is in bytes. At 44.1 kHz stereo 16-bit it is 2048 × 4 = 8192, and minreq is 4096,
    // so the server asks again once half has played.
    const auto target = static_cast<std::uint32_t>(BufferFrames_ * FrameBytes_);
    pa_buffer_attr attributes{};
    // A value of (uint32_t)-1 leaves maxlength, prebuf and fragsize to the server.
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = target;
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = target / 2;
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | (paused ? PA_STREAM_START_CORKED : PA_STREAM_NOFLAGS));
    if (pa_stream_connect_playback(Stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
        reason = pa_strerror(pa_context_errno(Context_));
        return false;
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(Stream_);
        if (state == PA_STREAM_READY)
            return true;
        if (!PA_STREAM_IS_GOOD(state)) {
            reason = pa_strerror(pa_context_errno(Context_));
            return false;
        }
        if (!Wait(reason))
            return false;
    }
}

// Mainloop lock held.
bool PulseOutput::Wait(std::string& reason) {
    // Once the deadline has fired, no further signal need come, so waiting again could block for
    // good.
    if (!TimedOut_)
        pa_threaded_mainloop_wait(Loop_);
    if (TimedOut_) {
        reason = "the sound server did not answer within " +
                 std::to_string(kAnswerTimeoutUs / 1'000'000) + " s";
        return false;
    }
    return true;
}

void PulseOutput::OnDeadline(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    output->TimedOut_ = true;
    // This runs on the loop thread with the lock held, as mainloop callbacks do, so TimedOut_ is
    // written under the same lock Wait reads it with.
    pa_threaded_mainloop_signal(output->Loop_, 0);
}

void PulseOutput::Pause(bool paused) {
    if (!IsOpen())
        return;
    pa_threaded_mainloop_lock(Loop_);
    // The cork is not waited for: the operation's reference is dropped at once and the server
    // applies the change later.
    if (pa_operation* operation = pa_stream_cork(Stream_, paused ? 1 : 0, nullptr, nullptr))
        pa_operation_unref(operation);
    pa_threaded_mainloop_unlock(Loop_);
}

bool PulseOutput::Failed() const {
    if (!IsOpen())
        return false;
    pa_threaded_mainloop_lock(Loop_);
    // Both states are read under the lock because the loop thread changes them.
    const bool failed = !PA_CONTEXT_IS_GOOD(pa_context_get_state(Context_)) ||
                        !PA_STREAM_IS_GOOD(pa_stream_get_state(Stream_));
    pa_threaded_mainloop_unlock(Loop_);
    return failed;
}

void PulseOutput::Close() {
    if (Loop_ == nullptr)
        return;
    pa_threaded_mainloop_lock(Loop_);
    if (Stream_ != nullptr) {
        // The callbacks are cleared before disconnecting, so no OnWrite or state callback reaches
        // this object during teardown.
        pa_stream_set_write_callback(Stream_, nullptr, nullptr);
        pa_stream_set_state_callback(Stream_, nullptr, nullptr);
        pa_stream_disconnect(Stream_);
        pa_stream_unref(Stream_);
        Stream_ = nullptr;
    }
    if (Context_ != nullptr) {
        pa_context_set_state_callback(Context_, nullptr, nullptr);
        pa_context_disconnect(Context_);
        pa_context_unref(Context_);
        Context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(Loop_);
    // The lock must be released first: pa_threaded_mainloop_stop joins the loop thread, which
    // needs the lock to finish its iteration.
    pa_threaded_mainloop_stop(Loop_);
    pa_threaded_mainloop_free(Loop_);
    Loop_ = nullptr;
}

void PulseOutput::OnContextState(pa_context* /*context*/, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->Loop_, 0);
}

void PulseOutput::OnStreamState(pa_stream* /*stream*/, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->Loop_, 0);
}

void PulseOutput::OnWrite(pa_stream* stream, std::size_t bytes, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    const std::size_t frameBytes = output->FrameBytes_;
    // This loops because begin_write may hand back less space than was asked for. A remainder
    // smaller than one frame waits for the next request.
    while (bytes >= frameBytes) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr)
            return;
        // The size is trimmed to whole frames. For example, 8190 bytes offered at 4 bytes a frame
        // gives 8188.
        size -= size % frameBytes;
        // Less than one frame fits, so the begun write is cancelled rather than committed.
        if (size == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        // All size bytes are then written, so the fill function must fill every one of them.
        output->Fill_(output->FillContext_, static_cast<std::uint8_t*>(data),
                      static_cast<int>(size));
        if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= size;
    }
}
