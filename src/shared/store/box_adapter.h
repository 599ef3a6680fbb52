#pragma once

#include "shared/store/box_value.h"

#include <array>
#include <memory>

namespace vn {

class BoxReader;
class BoxWriter;

// A record adapter: how values of one record type are written to and read from box files.
//
// The store writes the record's type code (typeId + 32) itself and then calls write(); when it
// reads that type code back it calls read() of the adapter registered for it, which must consume
// exactly the bytes write() produced. Build the payload from the writer's primitives (bytes,
// 32-bit counts, doubles) and from whole store values (writeValue / readValue, which carry their
// own type codes). The reader throws BoxError("Not enough bytes available.") when a read runs
// past the end of the frame; throw a BoxError (or another vn::Error) for anything else malformed.
// A throw while a box is opened fails that opening.
//
// Derive from BoxRecordAdapterOf<T>; register one instance with the store before opening the
// boxes that hold T (vn::localStore().registerAdapter(std::make_shared<MyAdapter>())). Put
// records into a box as BoxValue::fromRecord(record); read them with value.as<T>() or
// value.recordIf<T>(), or through TypedBoxService<T>.
//
//   struct Point { std::optional<qint64> x; std::optional<QString> label; };
//
//   class PointAdapter : public vn::BoxRecordAdapterOf<Point>
//   {
//   public:
//       int typeId() const override { return 7; } // stored as type code 39
//       void write(vn::BoxWriter &w, const Point &p) const override
//       {
//           w.writeValue(p.x);     // an empty optional is written as null
//           w.writeValue(p.label);
//       }
//       Point read(vn::BoxReader &r) const override
//       {
//           Point p;
//           p.x = r.readValue().as<qint64>();    // null gives nullopt; a text throws BoxError
//           p.label = r.readValue().as<QString>();
//           return p;
//       }
//   };
class BoxRecordAdapter
{
public:
    virtual ~BoxRecordAdapter() = default;

    // 0 to 223 for record types; the box files hold typeId + 32.
    virtual int typeId() const = 0;
    virtual const BoxRecordType &recordType() const = 0;

    // The type-erased forms the store calls; BoxRecordAdapterOf<T> implements them.
    virtual void writeRecord(BoxWriter &writer, const void *record) const = 0;
    virtual std::shared_ptr<const void> readRecord(BoxReader &reader) const = 0;
};

template<typename T> class BoxRecordAdapterOf : public BoxRecordAdapter
{
public:
    virtual void write(BoxWriter &writer, const T &record) const = 0;
    virtual T read(BoxReader &reader) const = 0;

    const BoxRecordType &recordType() const final { return boxRecordType<T>(); }
    void writeRecord(BoxWriter &writer, const void *record) const final
    {
        write(writer, *static_cast<const T *>(record));
    }
    std::shared_ptr<const void> readRecord(BoxReader &reader) const final
    {
        return std::make_shared<const T>(read(reader));
    }
};

// Type code to adapter, shared by every box of a store. Codes 18, 16 and 17 (date and time,
// date and time without zone, big integer) are built in and registered, in that order, when
// the registry is made; record adapters take codes 32 to 255.
class BoxAdapterRegistry
{
public:
    static constexpr int kFirstRecordCode = 32;
    static constexpr int kMaxTypeId = 223;

    BoxAdapterRegistry();

    // Fails with "TypeId {id} not allowed." outside 0 to 223, and when the type id is taken.
    void registerAdapter(std::shared_ptr<const BoxRecordAdapter> adapter);

    const BoxRecordAdapter *adapterForCode(int code) const { return m_byCode[code & 0xff].get(); }
    // The adapter for exactly this record type and its code; {nullptr, -1} when none.
    std::pair<const BoxRecordAdapter *, int> adapterFor(const BoxRecordType &type) const;

private:
    void add(int code, std::shared_ptr<const BoxRecordAdapter> adapter);

    std::array<std::shared_ptr<const BoxRecordAdapter>, 256> m_byCode;
    QList<int> m_codesInOrder;
};

} // namespace vn
