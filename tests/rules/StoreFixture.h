#pragma once
// A real settings store in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "store/SettingsStore.h"
#include "tests/common/TempFolder.h"

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_temp.IsValid());
    m_folder = m_temp.Root();
    m_temp.MakeFolder("db");
    ASSERT_TRUE(m_store.Open(m_temp.WideFolder(), L"Rules Test"));
  }
  void TearDown() override { m_store.Close(); }

  // Declared first, so that it goes last, after the store has let go.
  TempFolder m_temp{"kestrel-rules"};
  std::filesystem::path m_folder;
  SettingsStore m_store;
};
