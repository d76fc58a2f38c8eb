// SPDX-License-Identifier: MIT
#include "X11Clipboard.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "ClipboardFormats.h"
#include "Utf16.h"

namespace X11Clipboard {
namespace {

using Clock = std::chrono::steady_clock;
using ClipboardFormats::Coding;
using ClipboardFormats::kForms;

constexpr std::size_t kFormCount = std::size(kForms);

template <typename T>
using XcbPtr = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbPtr<T> Own(T* p) {
    return XcbPtr<T>(p, &std::free);
}

struct Reply {
    enum class Kind { Data, Refused, Failed } kind = Kind::Failed;
    xcb_atom_t type = XCB_ATOM_NONE;
    std::string bytes;
};

class Reader {
  public:
    Reader(xcb_connection_t* c, const std::function<void()>& slow) : c_(c), slow_(slow) {}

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
        return true;
    }

    std::optional<std::u16string> Read() {
        auto owner = Own(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
        if (!owner) return std::nullopt;
        if (owner->owner == XCB_WINDOW_NONE) return u"";
        // An owner that ends mid-answer takes its windows with it: no need to wait out its
        // silence.
        owner_ = owner->owner;
        const std::uint32_t ownerEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, owner_, XCB_CW_EVENT_MASK, &ownerEvents);

        // What the owner offers; an owner too old to list its targets is asked for the two
        // forms every text owner has.
        bool offered[kFormCount] = {};
        Reply list = Convert(targets_);
        if (list.kind == Reply::Kind::Failed) return std::nullopt;
        if (list.kind == Reply::Kind::Refused || list.bytes.size() % 4 != 0) {
            for (std::size_t k = 0; k < kFormCount; ++k) {
                const std::string_view target = kForms[k].target;
                offered[k] = target == "UTF8_STRING" || target == "STRING";
            }
        } else {
            std::vector<xcb_atom_t> atoms(list.bytes.size() / 4);
            std::copy_n(list.bytes.data(), list.bytes.size(),
                        reinterpret_cast<char*>(atoms.data()));
            for (std::size_t k = 0; k < kFormCount; ++k) {
                offered[k] = std::find(atoms.begin(), atoms.end(), formAtoms_[k]) != atoms.end();
            }
        }

        bool holdsText = false;
        for (std::size_t k = 0; k < kFormCount; ++k) {
            if (!offered[k]) continue;
            Reply reply = Convert(formAtoms_[k]);
            if (reply.kind == Reply::Kind::Failed) return std::nullopt;
            if (reply.kind == Reply::Kind::Refused) {
                // Listed but refused: there is text, but not in this form.
                holdsText = holdsText || list.kind == Reply::Kind::Data;
                continue;
            }
            holdsText = true;
            std::optional<Coding> coding = kForms[k].coding;
            if (*coding == Coding::ByType) coding = CodingOfAtom(reply.type);
            if (!coding) continue;
            std::optional<std::u16string> text = ClipboardFormats::Decode(reply.bytes, *coding);
            if (text) return Utf16::ToCrLf(*text);
        }
        if (holdsText) return std::nullopt;
        return u"";
    }

    ~Reader() {
        if (window_ != XCB_WINDOW_NONE) xcb_destroy_window(c_, window_);
    }

  private:
    std::optional<Coding> CodingOfAtom(xcb_atom_t type) const {
        for (std::size_t k = 0; k < kFormCount; ++k) {
            if (formAtoms_[k] == type) return ClipboardFormats::CodingOfType(kForms[k].target);
        }
        return std::nullopt;
    }

    // The owner's answer to a request for target: its bytes (a long one gathered part by
    // part), a refusal, or a failure (silence for kStallLimit, or a broken connection).
    Reply Convert(xcb_atom_t target) {
        Reply out;
        xcb_delete_property(c_, window_, property_);
        xcb_convert_selection(c_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
        lastSign_ = Clock::now();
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
        // empty part ends it. Its announced size is only a hint.
        if (out.bytes.size() >= 4) {
            std::uint32_t hint;
            std::copy_n(out.bytes.data(), 4, reinterpret_cast<char*>(&hint));
            out.bytes.reserve(std::min<std::size_t>(hint, std::size_t{1} << 30));
        }
        out.bytes.clear();
        lastSign_ = Clock::now();
        for (;;) {
            auto changed = WaitFor([&](const xcb_generic_event_t* e) {
                if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
                auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                return p->window == window_ && p->atom == property_ &&
                       p->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!changed) return out;
            xcb_atom_t type;
            std::string part;
            if (!TakeProperty(type, part)) return out;
            // A notice older than the last take finds the property gone: not a part.
            if (type == XCB_ATOM_NONE) continue;
            if (part.empty()) break;
            lastSign_ = Clock::now();
            out.type = type;
            out.bytes += part;
        }
        out.kind = Reply::Kind::Data;
        return out;
    }

    // Reads and deletes the property; false on an X error.
    bool TakeProperty(xcb_atom_t& type, std::string& bytes) {
        bytes.clear();
        type = XCB_ATOM_NONE;
        std::uint32_t offset = 0;
        for (;;) {
            auto reply = Own(xcb_get_property_reply(
                c_,
                xcb_get_property(c_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, offset,
                                 1u << 24),
                nullptr));
            if (!reply) return false;
            type = reply->type;
            const auto length =
                static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
            bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
            if (reply->bytes_after == 0 || length == 0 || length % 4 != 0) break;
            offset += static_cast<std::uint32_t>(length / 4);
        }
        xcb_delete_property(c_, window_, property_);
        return true;
    }

    // The first event that matches, or nothing once kStallLimit has passed since the last sign
    // of life, the owner is gone or the connection broke. Tells the caller once when the wait
    // grows long.
    template <typename Match>
    XcbPtr<xcb_generic_event_t> WaitFor(Match match) {
        for (;;) {
            xcb_flush(c_);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                auto event = Own(e);
                if (match(e)) return event;
                if ((e->response_type & 0x7F) == XCB_DESTROY_NOTIFY &&
                    reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window == owner_) {
                    return Own<xcb_generic_event_t>(nullptr);
                }
            }
            if (xcb_connection_has_error(c_)) return Own<xcb_generic_event_t>(nullptr);
            const Clock::time_point now = Clock::now();
            if (!toldSlow_ && now - started_ >= kBlink) {
                toldSlow_ = true;
                if (slow_) slow_();
            }
            const Clock::time_point deadline = lastSign_ + kStallLimit;
            if (now >= deadline) return Own<xcb_generic_event_t>(nullptr);
            Clock::time_point wake = deadline;
            if (!toldSlow_) wake = std::min(wake, started_ + kBlink);
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now);
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(wait.count()));
        }
    }

    xcb_connection_t* c_;
    const std::function<void()>& slow_;
    xcb_window_t window_ = XCB_WINDOW_NONE, owner_ = XCB_WINDOW_NONE;
    xcb_atom_t clipboard_ = 0, targets_ = 0, incr_ = 0, property_ = 0;
    xcb_atom_t formAtoms_[kFormCount] = {};
    Clock::time_point started_ = Clock::now();
    Clock::time_point lastSign_ = started_;
    bool toldSlow_ = false;
};

}  // namespace

std::optional<std::u16string> ReadText(const char* display, const std::function<void()>& slow) {
    xcb_connection_t* c = xcb_connect(display, nullptr);
    std::optional<std::u16string> text;
    if (!xcb_connection_has_error(c)) {
        Reader reader(c, slow);
        if (reader.Open()) text = reader.Read();
    }
    xcb_disconnect(c);
    return text;
}

}  // namespace X11Clipboard
