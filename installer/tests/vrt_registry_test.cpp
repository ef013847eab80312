#include "vrt_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/scoped_drive_c.h"

namespace {

using win32::RegistryKey;
using win32::RegistryRoot;
using win32::RegistryView;

constexpr char16_t kAddOn[] = u"SOFTWARE\\Vorta\\Vigilon\\Add On";

class panelseed_vrt_registry : public testing::Test {
 protected:
  win32::test::ScopedDriveC m_driveC;
};

TEST_F(panelseed_vrt_registry, writable_key_is_created_in_32_bit_view) {
  CVrtRegistry registry(false, kAddOn, RegistryRoot::LocalMachine);
  ASSERT_TRUE(registry.Open());
  ASSERT_TRUE(registry.WriteDword(u"Talkgate Return", 1));

  const auto key32 = RegistryKey::open(RegistryRoot::LocalMachine, kAddOn, RegistryView::Bits32);
  ASSERT_TRUE(key32.has_value());
  EXPECT_EQ(key32->get_dword(u"Talkgate Return"), 1u);
  EXPECT_FALSE(RegistryKey::open(RegistryRoot::LocalMachine, kAddOn, RegistryView::Bits64).has_value());
}

TEST_F(panelseed_vrt_registry, read_only_key_falls_back_to_64_bit_view_and_refuses_writes) {
  RegistryKey::create(RegistryRoot::LocalMachine, kAddOn, RegistryView::Bits64).set_dword(u"Talkgate Return", 1);

  CVrtRegistry registry(true, kAddOn, RegistryRoot::LocalMachine);
  ASSERT_TRUE(registry.Open());
  EXPECT_FALSE(registry.WriteDword(u"Talkgate Return", 0));
  EXPECT_EQ(RegistryKey::open(RegistryRoot::LocalMachine, kAddOn, RegistryView::Bits64)->get_dword(u"Talkgate Return"),
            1u);
}

TEST_F(panelseed_vrt_registry, missing_read_only_key_does_not_open) {
  CVrtRegistry registry(true, kAddOn, RegistryRoot::LocalMachine);
  EXPECT_FALSE(registry.Open());
  EXPECT_FALSE(registry.WriteDword(u"Talkgate Return", 0));
}

TEST_F(panelseed_vrt_registry, empty_path_means_the_host_key) {
  CVrtRegistry registry(false, u"", RegistryRoot::LocalMachine);
  ASSERT_TRUE(registry.Open());
  ASSERT_TRUE(registry.WriteDword(u"Probe", 5));
  EXPECT_EQ(RegistryKey::open(RegistryRoot::LocalMachine, u"SOFTWARE\\Vorta\\Vigilon", RegistryView::Bits32)
                ->get_dword(u"Probe"),
            5u);
}

TEST_F(panelseed_vrt_registry, unwritable_store_fails_to_open_instead_of_throwing) {
  std::ofstream(win32::registry_file().parent_path()) << "a file where the store's folder belongs";
  CVrtRegistry registry(false, kAddOn, RegistryRoot::LocalMachine);
  EXPECT_FALSE(registry.Open());
  EXPECT_FALSE(registry.WriteDword(u"Talkgate Return", 0));
}

}  // namespace
