// SPDX-License-Identifier: MIT
#include "X11Clipboard.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "BusyCursor.h"
#include "ClipboardFormats.h"
#include "PasteLimit.h"
#include "Utf16.h"

namespace X11Clipboard {
namespace {

using Clock = std::chrono::steady_clock;
using ClipboardFormats::Coding;
using ClipboardFormats::kForms;

constexpr std::size_t kFormCount = std::size(kForms);
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
constexpr xcb_keysym_t kEscapeKeysym = 0xFF1B;

template <typename T>
using XcbPtr = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbPtr<T> Own(T* p) {
    return XcbPtr<T>(p, &std::free);
}

// The number a file starts with; nothing when it starts otherwise, as "max" (no limit) does.
std::optional<std::uint64_t> NumberIn(const std::string& path) {
    std::ifstream in(path);
    std::uint64_t n = 0;
    if (!(in >> n)) return std::nullopt;
    return n;
}

// The value of a "Name: n kB" line of /proc/meminfo, in bytes.
std::optional<std::uint64_t> MemInfo(const std::string& name) {
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    while (in >> key >> kib) {
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        if (key == name + ":") return kib * 1024;
    }
    return std::nullopt;
}

// What a limit leaves of itself once used is taken off.
std::uint64_t Left(std::uint64_t limit, std::uint64_t used) {
    return limit > used ? limit - used : 0;
}

// The bytes this process may still get: the least that its limits and the system leave.
std::uint64_t MemoryLeft() {
    std::uint64_t left = kNoLimit;
    // Mapped address space and data, as the kernel counts them against RLIMIT_AS and RLIMIT_DATA.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
    if (statm >> size >> resident >> shared >> text >> lib >> data) {
        const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
        for (const auto& [resource, used] :
             {std::pair{RLIMIT_AS, size * page}, std::pair{RLIMIT_DATA, data * page}}) {
            rlimit limit{};
            if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
                left = std::min<std::uint64_t>(left, Left(limit.rlim_cur, used));
            }
        }
    }
    // The control group's limit (cgroup v2), which a desktop session may set per program.
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        if (line.rfind("0::", 0) != 0) continue;
        const std::string folder = "/sys/fs/cgroup" + line.substr(3);
        const auto most = NumberIn(folder + "/memory.max");
        const auto used = NumberIn(folder + "/memory.current");
        if (most && used) left = std::min(left, Left(*most, *used));
    }
    // What the system can give without swapping other programs out.
    if (const auto available = MemInfo("MemAvailable")) left = std::min(left, *available);
    return left;
}

// This program's windows on the X server of DISPLAY, where the user may press Escape.
std::vector<xcb_window_t> ProgramWindows() {
    std::vector<xcb_window_t> windows;
    if (!qGuiApp || QGuiApplication::platformName() != u"xcb") return windows;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->handle()) {
            windows.push_back(static_cast<xcb_window_t>(window->winId()));
        }
    }
    return windows;
}

// Bytes as the owner sends them, in memory mapped for them alone. Growing moves the pages instead
// of copying them, so that a long text is never held twice while it comes; and the part a
// conversion has read can be given back at once (Release), so that the text it becomes takes its
// place rather than adding to it.
class Received {
  public:
    Received() = default;
    Received(Received&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)),
          released_(std::exchange(other.released_, 0)) {}
    Received& operator=(Received&& other) noexcept {
        if (this != &other) {
            Free();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
            released_ = std::exchange(other.released_, 0);
        }
        return *this;
    }
    Received(const Received&) = delete;
    Received& operator=(const Received&) = delete;
    ~Received() { Free(); }

    // Throws std::bad_alloc when no room can be had.
    void Append(const char* bytes, std::size_t n) {
        if (n == 0) return;
        if (n > capacity_ - size_) Grow(size_ + n);
        std::memcpy(data_ + size_, bytes, n);
        size_ += n;
    }
    std::string_view View() const { return {data_, size_}; }
    std::size_t size() const { return size_; }
    void Clear() { size_ = 0; }

    // The first n bytes will not be read again: their whole pages go back to the system.
    void Release(std::size_t n) {
        const std::size_t end = std::min(n, size_) / Page() * Page();
        if (end <= released_) return;
        madvise(data_ + released_, end - released_, MADV_DONTNEED);
        released_ = end;
    }

    void Free() {
        if (data_) munmap(data_, capacity_);
        data_ = nullptr;
        size_ = capacity_ = released_ = 0;
    }

  private:
    static std::size_t Page() {
        static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        return page;
    }

    // Room for need bytes at least: twice what there was, so that a long transfer remaps its
    // pages a few dozen times in all. Untouched room costs address space only.
    void Grow(std::size_t need) {
        if (need < size_) throw std::bad_alloc();  // overflowed
        std::size_t room = std::max({need, capacity_ * 2, std::size_t{64} << 10});
        room = (room + Page() - 1) / Page() * Page();
        void* grown =
            data_ ? mremap(data_, capacity_, room, MREMAP_MAYMOVE)
                  : mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (grown == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<char*>(grown);
        capacity_ = room;
        // In 2 MiB pages where the system allows: a page fault for every 4 KiB of a long text
        // costs more than copying it on a virtual machine.
        madvise(data_, capacity_, MADV_HUGEPAGE);
    }

    char* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0, released_ = 0;
};

struct Reply {
    enum class Kind { Data, Refused, Failed } kind = Kind::Failed;
    xcb_atom_t type = XCB_ATOM_NONE;
    Received bytes;
};

Result TextResult(std::u16string text) {
    Result result;
    result.text = std::move(text);
    return result;
}

Result NarrowResult(std::string&& text) {
    Result result;
    result.narrow = std::move(text);
    return result;
}

Result FailedResult(Failure failure, std::size_t limit) {
    Result result;
    result.failure = failure;
    result.limit = limit;
    return result;
}

class Reader {
  public:
    Reader(xcb_connection_t* c, const std::function<void()>& slow, const Limits& limits,
           std::vector<xcb_window_t> watched)
        : c_(c), slow_(slow), limits_(limits), watched_(std::move(watched)) {
        most_ = limits.bytes != 0 ? limits.bytes : BytesWithinMemory();
    }

    bool Open() {
        const char* names[kFormCount + 4] = {"CLIPBOARD", "TARGETS", "INCR", "OSTRANE_PASTE"};
        for (std::size_t k = 0; k < kFormCount; ++k) names[4 + k] = kForms[k].target;
        xcb_intern_atom_cookie_t cookies[std::size(names)];
        for (std::size_t k = 0; k < std::size(names); ++k) {
            cookies[k] =
                xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(names[k])), names[k]);
        }
        xcb_atom_t atoms[std::size(names)];
        for (std::size_t k = 0; k < std::size(names); ++k) {
            auto reply = Own(xcb_intern_atom_reply(c_, cookies[k], nullptr));
            if (!reply) return false;
            atoms[k] = reply->atom;
        }
        clipboard_ = atoms[0], targets_ = atoms[1], incr_ = atoms[2], property_ = atoms[3];
        std::copy(atoms + 4, atoms + std::size(names), formAtoms_);

        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        if (!screen) return false;
        window_ = xcb_generate_id(c_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        WatchForEscape();
        return true;
    }

    Result Read() {
        auto owner = Own(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
        if (!owner) return Failed();
        if (owner->owner == XCB_WINDOW_NONE) return TextResult(u"");
        // An owner that ends mid-answer takes its windows with it: no need to wait out its
        // silence.
        owner_ = owner->owner;
        const std::uint32_t ownerEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, owner_, XCB_CW_EVENT_MASK, &ownerEvents);

        // What the owner offers; an owner too old to list its targets is asked for the two
        // forms every text owner has.
        bool offered[kFormCount] = {};
        Reply list = Convert(targets_);
        if (list.kind == Reply::Kind::Failed) return Failed();
        if (list.kind == Reply::Kind::Refused || list.bytes.size() % 4 != 0) {
            for (std::size_t k = 0; k < kFormCount; ++k) {
                const std::string_view target = kForms[k].target;
                offered[k] = target == "UTF8_STRING" || target == "STRING";
            }
        } else {
            std::vector<xcb_atom_t> atoms(list.bytes.size() / 4);
            std::copy_n(list.bytes.View().data(), list.bytes.size(),
                        reinterpret_cast<char*>(atoms.data()));
            for (std::size_t k = 0; k < kFormCount; ++k) {
                offered[k] = std::find(atoms.begin(), atoms.end(), formAtoms_[k]) != atoms.end();
            }
        }

        // The first form that reads cleanly; failing that, the first whose UTF-8 is ill-formed,
        // with U+FFFD where it breaks the rules (an owner that offers Latin-1 as UTF-8 often
        // offers it as itself too).
        bool holdsText = false;
        std::optional<std::u16string> illFormed;
        for (std::size_t k = 0; k < kFormCount; ++k) {
            if (!offered[k]) continue;
            Reply reply = Convert(formAtoms_[k]);
            if (reply.kind == Reply::Kind::Failed) return Failed();
            if (reply.kind == Reply::Kind::Refused) {
                // Listed but refused: there is text, but not in this form.
                holdsText = holdsText || list.kind == Reply::Kind::Data;
                continue;
            }
            holdsText = true;
            std::optional<Coding> coding = kForms[k].coding;
            if (*coding == Coding::ByType) coding = CodingOfAtom(reply.type);
            if (!coding) continue;
            // Text that fits in one byte a character (most does) is read so, its bytes given
            // back as its characters are written.
            std::optional<std::string> narrow = ClipboardFormats::Narrow(
                reply.bytes.View(), *coding, [&](std::size_t n) { reply.bytes.Release(n); });
            if (narrow) return NarrowResult(std::move(*narrow));
            std::optional<ClipboardFormats::Text> text =
                ClipboardFormats::Decode(reply.bytes.View(), *coding);
            reply.bytes.Free();  // its memory for the text's line breaks
            if (!text) continue;
            if (text->badBytes == 0) {
                // Forms read only as UTF-16 may hold such text too.
                if (*coding == Coding::Utf16 || *coding == Coding::CompoundText) {
                    narrow = ClipboardFormats::Narrow(text->text);
                    if (narrow) return NarrowResult(std::move(*narrow));
                }
                return TextResult(Utf16::ToCrLf(text->text));
            }
            if (!illFormed) illFormed = std::move(text->text);
        }
        if (illFormed) return TextResult(Utf16::ToCrLf(*illFormed));
        failure_ = Failure::kUnreadable;
        if (holdsText) return Failed();
        return TextResult(u"");
    }

    ~Reader() {
        if (window_ != XCB_WINDOW_NONE) xcb_destroy_window(c_, window_);
    }

  private:
    Result Failed() const {
        return FailedResult(failure_, failure_ == Failure::kTooLarge ? most_ : 0);
    }

    std::optional<Coding> CodingOfAtom(xcb_atom_t type) const {
        for (std::size_t k = 0; k < kFormCount; ++k) {
            if (formAtoms_[k] == type) return ClipboardFormats::CodingOfType(kForms[k].target);
        }
        return std::nullopt;
    }

    // Key presses in this program's windows come to this connection too (each client chooses
    // its own events, so the program's own handling is unchanged), for Escape to end the read.
    void WatchForEscape() {
        if (watched_.empty()) return;
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        auto map = Own(xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, count), nullptr));
        if (!map || map->keysyms_per_keycode == 0) return;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(map.get());
        const auto length = xcb_get_keyboard_mapping_keysyms_length(map.get());
        for (int k = 0; k < length; ++k) {
            if (keysyms[k] != kEscapeKeysym) continue;
            escapeKeys_.push_back(
                static_cast<xcb_keycode_t>(setup->min_keycode + k / map->keysyms_per_keycode));
        }
        const std::uint32_t keyEvents = XCB_EVENT_MASK_KEY_PRESS;
        for (const xcb_window_t window : watched_) {
            xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &keyEvents);
        }
    }

    bool IsEscape(const xcb_generic_event_t* e) const {
        if ((e->response_type & 0x7F) != XCB_KEY_PRESS) return false;
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(e);
        return std::find(escapeKeys_.begin(), escapeKeys_.end(), key->detail) !=
                   escapeKeys_.end() &&
               std::find(watched_.begin(), watched_.end(), key->event) != watched_.end();
    }

    // The owner's answer to a request for target: its bytes (a long one gathered part by
    // part), a refusal, or a failure (failure_ says why).
    Reply Convert(xcb_atom_t target) {
        Reply out;
        xcb_delete_property(c_, window_, property_);
        xcb_convert_selection(c_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
        lastData_ = Clock::now();
        auto notify = WaitFor([&](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7F) != XCB_SELECTION_NOTIFY) return false;
            auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
            return n->requestor == window_ && n->selection == clipboard_ && n->target == target;
        });
        if (!notify) return out;
        if (reinterpret_cast<xcb_selection_notify_event_t*>(notify.get())->property ==
            XCB_ATOM_NONE) {
            out.kind = Reply::Kind::Refused;
            return out;
        }
        if (!TakeProperty(out.type, out.bytes)) return out;
        if (out.type != incr_) {
            out.kind = Reply::Kind::Data;
            return out;
        }

        // A long answer: the owner puts each part in the property once it is deleted, and an
        // empty part ends it. The size it announces is the least it will send (ICCCM): one
        // beyond the limit is too large already. Nothing is set aside for it, though: memory
        // goes only to what has come.
        if (out.bytes.size() >= 4) {
            std::uint32_t announced;
            std::copy_n(out.bytes.View().data(), 4, reinterpret_cast<char*>(&announced));
            if (announced > most_) {
                failure_ = Failure::kTooLarge;
                return out;
            }
        }
        out.bytes.Clear();
        lastData_ = Clock::now();
        for (;;) {
            auto changed = WaitFor([&](const xcb_generic_event_t* e) {
                if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
                auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                return p->window == window_ && p->atom == property_ &&
                       p->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!changed) return out;
            xcb_atom_t type;
            const std::size_t before = out.bytes.size();
            if (!TakeProperty(type, out.bytes)) return out;
            // A notice older than the last take finds the property gone: not a part.
            if (type == XCB_ATOM_NONE) continue;
            if (out.bytes.size() == before) break;
            lastData_ = Clock::now();
            out.type = type;
        }
        out.kind = Reply::Kind::Data;
        return out;
    }

    // Reads and deletes the property, adding its bytes to bytes, which may then hold the read's
    // limit at most; false on an X error or when they would hold more (failure_ says which).
    bool TakeProperty(xcb_atom_t& type, Received& bytes) {
        const std::size_t room = most_;
        type = XCB_ATOM_NONE;
        std::uint32_t offset = 0;
        for (;;) {
            auto reply = Own(xcb_get_property_reply(
                c_,
                xcb_get_property(c_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, offset,
                                 1u << 24),
                nullptr));
            if (!reply) {
                failure_ = Failure::kUnreadable;
                return false;
            }
            type = reply->type;
            const auto length =
                static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
            if (length > room - bytes.size() || reply->bytes_after > room - bytes.size() - length) {
                xcb_delete_property(c_, window_, property_);
                failure_ = Failure::kTooLarge;
                return false;
            }
            bytes.Append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
            if (reply->bytes_after == 0 || length == 0 || length % 4 != 0) break;
            offset += static_cast<std::uint32_t>(length / 4);
        }
        xcb_delete_property(c_, window_, property_);
        return true;
    }

    // Whether the read goes on at now: over once it has gone without data for the stall limit
    // or has taken the whole limit. Tells the caller once when the read grows long.
    bool GoesOn(Clock::time_point now) {
        if (!toldSlow_ && now - started_ >= kBlink) {
            toldSlow_ = true;
            if (!escapeKeys_.empty()) cancellable_.emplace();
            if (slow_) slow_();
        }
        if (now >= started_ + limits_.whole) {
            failure_ = Failure::kTooSlow;
            return false;
        }
        return now < lastData_ + limits_.stall;
    }

    // The first event that matches, or nothing (failure_ says why) once the read is over (see
    // GoesOn), the owner is gone, the connection broke or the user pressed Escape. The time is
    // checked at every event, so that a stream of events cannot keep the read alive.
    template <typename Match>
    XcbPtr<xcb_generic_event_t> WaitFor(Match match) {
        failure_ = Failure::kUnreadable;
        for (;;) {
            xcb_flush(c_);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                auto event = Own(e);
                if (IsEscape(e)) {
                    failure_ = Failure::kCancelled;
                    return Own<xcb_generic_event_t>(nullptr);
                }
                if (!GoesOn(Clock::now())) return Own<xcb_generic_event_t>(nullptr);
                if (match(e)) return event;
                if ((e->response_type & 0x7F) == XCB_DESTROY_NOTIFY &&
                    reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window == owner_) {
                    return Own<xcb_generic_event_t>(nullptr);
                }
            }
            if (xcb_connection_has_error(c_)) return Own<xcb_generic_event_t>(nullptr);
            const Clock::time_point now = Clock::now();
            if (!GoesOn(now)) return Own<xcb_generic_event_t>(nullptr);
            Clock::time_point wake = std::min(lastData_ + limits_.stall, started_ + limits_.whole);
            if (!toldSlow_) wake = std::min(wake, started_ + kBlink);
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now);
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(wait.count()));
        }
    }

    xcb_connection_t* c_;
    const std::function<void()>& slow_;
    const Limits limits_;
    std::size_t most_ = 0;
    const std::vector<xcb_window_t> watched_;
    std::vector<xcb_keycode_t> escapeKeys_;
    xcb_window_t window_ = XCB_WINDOW_NONE, owner_ = XCB_WINDOW_NONE;
    xcb_atom_t clipboard_ = 0, targets_ = 0, incr_ = 0, property_ = 0;
    xcb_atom_t formAtoms_[kFormCount] = {};
    Clock::time_point started_ = Clock::now();
    Clock::time_point lastData_ = started_;
    bool toldSlow_ = false;
    std::optional<BusyCursor::Cancellable> cancellable_;
    Failure failure_ = Failure::kUnreadable;
};

}  // namespace

std::size_t BytesWithinMemory() {
    return PasteLimit::MostBytes(MemoryLeft());
}

Result Read(const char* display, const std::function<void()>& slow, const Limits& limits) {
    xcb_connection_t* c = xcb_connect(display, nullptr);
    Result result;
    if (!xcb_connection_has_error(c)) {
        // Only DISPLAY is sure to be the server of this program's windows.
        Reader reader(c, slow, limits, display ? std::vector<xcb_window_t>() : ProgramWindows());
        try {
            if (reader.Open()) result = reader.Read();
        } catch (const std::bad_alloc&) {
            // Within the limit, yet more than the memory at hand just now.
            result = FailedResult(Failure::kTooLarge, 0);
        }
    }
    xcb_disconnect(c);
    return result;
}

}  // namespace X11Clipboard
