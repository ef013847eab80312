/*
 * Builds COM enumerators for connections and connection points from one template over a vector
 * snapshot. Each enumerator takes a reference on every item when built and releases them all when
 * destroyed. Next adds one more reference per item it hands out, and the caller owns that
 * reference. The factories return each new enumerator with a count of one.
 */
#include "com/enumerators.h"

#include <atomic>

namespace talkgate {

namespace {

using win32::HRESULT;
using win32::ULONG;

// One enumerator template for both interfaces: Item is what Next hands out.
template <class Interface, class Item, const win32::IID& kIid>
class Enumerator final : public Interface {
 public:
  // `position` lets Clone start its copy where the original stands. The copy's constructor takes
  // its own references on the items.
  explicit Enumerator(std::vector<Item> items, std::size_t position = 0) : items_(std::move(items)), position_(position) {
    for (auto& item : items_) reference(item)->AddRef();
  }
  ~Enumerator() {
    for (auto& item : items_) reference(item)->Release();
  }

  HRESULT QueryInterface(win32::REFIID iid, void** object) override {
    if (!object) return win32::E_POINTER;
    if (iid != win32::IID_IUnknown && iid != kIid) {
      *object = nullptr;
      return win32::E_NOINTERFACE;
    }
    *object = static_cast<Interface*>(this);
    AddRef();
    return win32::S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
    // `out` is always required; `fetched` may be null only when one item is asked for. With two
    // items left, Next(3) fills two, sets *fetched to 2 and returns S_FALSE.
    if (!out || (count > 1 && !fetched)) return win32::E_POINTER;
    ULONG given = 0;
    while (given < count && position_ < items_.size()) {
      out[given] = items_[position_++];
      reference(out[given])->AddRef();
      ++given;
    }
    if (fetched) *fetched = given;
    return given == count ? win32::S_OK : win32::S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // Skip stops at the end. With 5 items at position 3, Skip(4) moves to 5 and returns S_FALSE.
    const std::size_t left = items_.size() - position_;
    position_ += std::min<std::size_t>(count, left);
    return count <= left ? win32::S_OK : win32::S_FALSE;
  }
  HRESULT Reset() override {
    position_ = 0;
    return win32::S_OK;
  }
  HRESULT Clone(Interface** clone) override {
    if (!clone) return win32::E_POINTER;
    // The copy starts at count 0; the AddRef below gives the caller its one reference.
    auto* copy = new Enumerator(items_, position_);
    copy->AddRef();
    *clone = copy;
    return win32::S_OK;
  }

 private:
  // These overloads pick the object to count: the sink inside a CONNECTDATA, or the connection
  // point itself.
  static win32::IUnknown* reference(const win32::CONNECTDATA& item) { return item.pUnk; }
  static win32::IUnknown* reference(win32::IConnectionPoint* item) { return item; }

  std::vector<Item> items_;
  std::size_t position_;
  std::atomic<ULONG> refs_{0};
};

using ConnectionEnumerator = Enumerator<win32::IEnumConnections, win32::CONNECTDATA, win32::IID_IEnumConnections>;
using PointEnumerator =
    Enumerator<win32::IEnumConnectionPoints, win32::IConnectionPoint*, win32::IID_IEnumConnectionPoints>;

}  // namespace

win32::IEnumConnections* NewConnectionEnumerator(std::vector<win32::CONNECTDATA> connections) {
  auto* enumerator = new ConnectionEnumerator(std::move(connections));
  enumerator->AddRef();
  return enumerator;
}

win32::IEnumConnectionPoints* NewConnectionPointEnumerator(std::vector<win32::IConnectionPoint*> points) {
  auto* enumerator = new PointEnumerator(std::move(points));
  enumerator->AddRef();
  return enumerator;
}

}  // namespace talkgate
