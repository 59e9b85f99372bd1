// The compact form of a recording's entries (RecordedEvents in
// recording.h). An entry is a tag byte, the kind in its low four bits and
// what is left out in the high ones, then its numbers as LEB128 varints,
// digests as 8 bytes, names and contents as a varint length and the bytes.
#include <cstring>

#include "replay/recording.h"

namespace kel {

namespace {

using Kind = RecordedEvent::Kind;

// Flags of the tag's high bits.
constexpr std::uint8_t one_poll = 0x10;     // polls_no: a count of 1, not written
constexpr std::uint8_t no_wait = 0x10;      // key: no wait, not written
constexpr std::uint8_t failed = 0x10;       // data_file, own_read, own_write: an error number follows
constexpr std::uint8_t sleep_count = 0x20;  // closed: the sleeps follow

void put_varint(std::vector<std::uint8_t>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

void put_digest(std::vector<std::uint8_t>& out, std::uint64_t d) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(d >> (8 * i)));
}

void put_bytes(std::vector<std::uint8_t>& out, const std::string& s) {
    put_varint(out, s.size());
    out.insert(out.end(), s.begin(), s.end());
}

// Reads what the writers above wrote, from a place known to hold it.
class Reader {
public:
    Reader(const std::uint8_t* p) : p_(p) {}
    std::uint8_t byte() { return *p_++; }
    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t b = *p_++;
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
    }
    std::uint64_t digest() {
        std::uint64_t d = 0;
        for (int i = 0; i < 8; ++i) d |= static_cast<std::uint64_t>(p_[i]) << (8 * i);
        p_ += 8;
        return d;
    }
    void bytes(std::string& s) {
        const auto n = static_cast<std::size_t>(varint());
        s.assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
    }
    const std::uint8_t* at() const { return p_; }

private:
    const std::uint8_t* p_;
};

// Decodes the entry at p into e; returns where the next one starts.
const std::uint8_t* decode_at(const std::uint8_t* p, RecordedEvent& e) {
    Reader r(p);
    const std::uint8_t tag = r.byte();
    const auto kind = static_cast<Kind>(tag & 0x0f);
    const std::uint8_t flags = tag & 0xf0;
    // Only what the kind carries is kept: the rest stands as in a new entry.
    e.kind = kind;
    e.count = 1;
    e.detail = 0;
    e.where = RecordedEvent::Where::poll;
    e.error = 0;
    e.digest = 0;
    e.draws = 0;
    e.name.clear();
    e.content.clear();
    switch (kind) {
        case Kind::polls_no:
            if (!(flags & one_poll)) e.count = static_cast<std::uint32_t>(r.varint());
            break;
        case Kind::poll_yes: break;
        case Kind::key:
            e.count = r.byte();
            if (!(flags & no_wait)) e.detail = static_cast<std::uint32_t>(r.varint());
            break;
        case Kind::closed:
            e.where = static_cast<RecordedEvent::Where>(r.byte());
            e.count = static_cast<std::uint32_t>(r.varint());
            if (flags & sleep_count) e.detail = static_cast<std::uint32_t>(r.varint());
            break;
        case Kind::data_file:
            if (flags & failed)
                e.error = static_cast<int>(r.varint());
            else
                e.digest = r.digest();
            r.bytes(e.name);
            break;
        case Kind::own_read:
            if (flags & failed) e.error = static_cast<int>(r.varint());
            r.bytes(e.name);
            r.bytes(e.content);
            break;
        case Kind::own_write:
            if (flags & failed) e.error = static_cast<int>(r.varint());
            e.digest = r.digest();
            r.bytes(e.name);
            break;
        case Kind::season:
        case Kind::end:
            e.count = static_cast<std::uint32_t>(r.varint());
            if (kind == Kind::season) e.detail = static_cast<std::uint32_t>(r.varint());
            e.digest = r.digest();
            e.draws = r.varint();
            break;
    }
    return r.at();
}

}  // namespace

void RecordedEvents::push_back(const RecordedEvent& e) {
    // The iterator steps over plain entries by this flag.
    static_assert(one_poll == short_form && no_wait == short_form);
    if (count_ % mark_every == 0) marks_.push_back(bytes_.size());
    ++count_;
    auto tag = static_cast<std::uint8_t>(e.kind);
    switch (e.kind) {
        case Kind::polls_no:
            if (e.count == 1) {
                bytes_.push_back(tag | one_poll);
            } else {
                bytes_.push_back(tag);
                put_varint(bytes_, e.count);
            }
            break;
        case Kind::poll_yes: bytes_.push_back(tag); break;
        case Kind::key:
            bytes_.push_back(e.detail == 0 ? tag | no_wait : tag);
            bytes_.push_back(static_cast<std::uint8_t>(e.count));
            if (e.detail != 0) put_varint(bytes_, e.detail);
            break;
        case Kind::closed:
            bytes_.push_back(e.detail != 0 ? tag | sleep_count : tag);
            bytes_.push_back(static_cast<std::uint8_t>(e.where));
            put_varint(bytes_, e.count);
            if (e.detail != 0) put_varint(bytes_, e.detail);
            break;
        case Kind::data_file:
            bytes_.push_back(e.error ? tag | failed : tag);
            if (e.error)
                put_varint(bytes_, static_cast<std::uint32_t>(e.error));
            else
                put_digest(bytes_, e.digest);
            put_bytes(bytes_, e.name);
            break;
        case Kind::own_read:
            bytes_.push_back(e.error ? tag | failed : tag);
            if (e.error) put_varint(bytes_, static_cast<std::uint32_t>(e.error));
            put_bytes(bytes_, e.name);
            put_bytes(bytes_, e.content);
            break;
        case Kind::own_write:
            bytes_.push_back(e.error ? tag | failed : tag);
            if (e.error) put_varint(bytes_, static_cast<std::uint32_t>(e.error));
            put_digest(bytes_, e.digest);
            put_bytes(bytes_, e.name);
            break;
        case Kind::season:
        case Kind::end:
            bytes_.push_back(tag);
            put_varint(bytes_, e.count);
            if (e.kind == Kind::season) put_varint(bytes_, e.detail);
            put_digest(bytes_, e.digest);
            put_varint(bytes_, e.draws);
            break;
    }
}

RecordedEvents::const_iterator::const_iterator(const RecordedEvents* list, std::size_t index, std::size_t offset)
    : list_(list), index_(index), next_offset_(offset) {
    decode();
}

void RecordedEvents::const_iterator::decode() {
    if (index_ >= list_->count_) return;
    const std::uint8_t* base = list_->bytes_.data();
    const std::uint8_t* p = base + next_offset_;
    const std::uint8_t tag = *p;
    const auto kind = static_cast<Kind>(tag & 0x0f);
    const bool plain = kind == Kind::polls_no || kind == Kind::poll_yes || kind == Kind::key;
    if (plain && plain_) {
        // Most of a recording: only the kind and its numbers change.
        Reader r(p + 1);
        event_.kind = kind;
        event_.count = 1;
        event_.detail = 0;
        if (kind == Kind::polls_no) {
            if (!(tag & one_poll)) event_.count = static_cast<std::uint32_t>(r.varint());
        } else if (kind == Kind::key) {
            event_.count = r.byte();
            if (!(tag & no_wait)) event_.detail = static_cast<std::uint32_t>(r.varint());
        }
        next_offset_ = static_cast<std::size_t>(r.at() - base);
        return;
    }
    next_offset_ = static_cast<std::size_t>(decode_at(p, event_) - base);
    plain_ = plain;
}

RecordedEvent RecordedEvents::operator[](std::size_t i) const {
    RecordedEvent e;
    const std::uint8_t* p = bytes_.data() + marks_[i / mark_every];
    for (std::size_t k = i - i % mark_every; k <= i; ++k) p = decode_at(p, e);
    return e;
}

}  // namespace kel
