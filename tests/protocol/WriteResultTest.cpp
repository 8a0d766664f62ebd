// Every write operation of every family reports how many transfers it made
// and how many the keyboard did not take.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ProtocolFixture.h"

namespace {

class WriteResultTest : public ProtocolTest {
 protected:
  void SetUp() override {
    ProtocolTest::SetUp();
    Assign(4, 2, 0x1E);                // a remapped key
    Assign(5, 3, AddMacro(1, 4));      // a key playing a macro
    AddLight(3, 2, 1, 0, 0, 0x102030, 0x100 | 0x001);
    std::vector<KeyLight> colours(1);
    colours[0].profile = 1, colours[0].light_id = 128, colours[0].key_code = 4, colours[0].key_rgb = 0x0000FF;
    ASSERT_EQ(m_store.DbReplaceKeyLights(colours), 1);
    // The feature family's keyboard says key 5 owns macro slot 1.
    m_link.SetSlotTable({0x07, 5});
  }

  ProtocolInputs In(int deviceType) const {
    ProtocolInputs in = Inputs(deviceType);
    in.lightMode = 3;
    in.currentKey = 5;
    return in;
  }
};

using Operation = std::function<WriteResult(ReportProtocol&, const ProtocolInputs&, const KeyboardLayout&)>;

struct Case {
  std::string name;
  int deviceType;
  Operation run;
};

TEST_F(WriteResultTest, EveryFailedTransferIsCountedAndEveryTakenOneIsNot) {
  const Operation keys = [](ReportProtocol& p, const ProtocolInputs& in, const KeyboardLayout& l) {
    return p.WriteKeyAssignments(in, l);
  };
  const Operation singleKey = [](ReportProtocol& p, const ProtocolInputs& in, const KeyboardLayout& l) {
    p.State().SingleKeyPending = true;
    return p.WriteKeyAssignments(in, l);
  };
  const Operation lighting = [](ReportProtocol& p, const ProtocolInputs& in, const KeyboardLayout& l) {
    return p.WriteLighting(in, l);
  };
  const Operation reset = [](ReportProtocol& p, const ProtocolInputs& in, const KeyboardLayout& l) {
    return p.ResetDevice(in, l, nullptr);
  };
  const Case cases[] = {
      {"command keys", 101, keys},
      {"command lighting", 101, lighting},
      {"command key lights",
       101,
       [](ReportProtocol& p, const ProtocolInputs& in, const KeyboardLayout& l) { return p.WriteKeyLights(in, l); }},
      {"command reset", 101, reset},
      {"command scheme",
       101,
       [](ReportProtocol& p, const ProtocolInputs& in, const KeyboardLayout& l) {
         return p.SelectColourScheme(in, l, 1);
       }},
      {"command frame",
       101,
       [](ReportProtocol& p, const ProtocolInputs& in, const KeyboardLayout& l) {
         return p.StreamFrame(in, l, {{4, 0xFFFFFF}});
       }},
      {"feature whole profile", 201, keys},
      {"feature single key", 201, singleKey},
      {"feature lighting", 201, lighting},
      {"feature reset", 201, reset},
      {"signature single key", 301, singleKey},
      {"signature lighting", 301, lighting},
      {"signature reset", 301, reset},
  };
  for (const Case& c : cases) {
    // Failing first: a write that failed leaves nothing known about the
    // keyboard, so the one after it sends everything again.
    for (const bool failing : {true, false}) {
      SCOPED_TRACE(c.name + (failing ? ", every write failing" : ", every write taken"));
      m_link.Clear();
      m_link.FailWritesAfter(failing ? 0 : -1);
      // The signature family sends its profile only when it changes.
      m_protocol.State().LastProfileSent = 0;
      const WriteResult result = c.run(m_protocol, In(c.deviceType), m_layout);
      const auto made = static_cast<int>(m_link.AllTransfers().size());
      ASSERT_GT(made, 0) << "the case must send something";
      EXPECT_EQ(result.transfers, made);
      EXPECT_EQ(result.Sent(), !failing);
      if (failing) {
        // Queries are answered; every write failed.
        EXPECT_EQ(result.failed, made - static_cast<int>(m_link.Transfers(Transfer::Query).size()));
      } else {
        EXPECT_EQ(result.failed, 0);
      }
    }
  }
}

TEST_F(WriteResultTest, OneFailureInTheMiddleMakesTheWholeWriteUnsent) {
  m_link.FailWritesAfter(3);
  const WriteResult result = m_protocol.WriteKeyAssignments(In(101), m_layout);
  EXPECT_FALSE(result.Sent());
  EXPECT_GE(result.failed, 1);
  EXPECT_GT(result.transfers, result.failed);
}

// A live frame stopped by a chunk the keyboard did not take counts the
// chunks that went out and the one that failed, and sends nothing after it.
TEST_F(WriteResultTest, AFrameStoppedByAFailedChunkCountsWhatItSent) {
  int writesBefore = 0;
  for (const int taken : {0, 3, 7, 8}) {
    SCOPED_TRACE(std::to_string(taken) + " chunks taken");
    m_link.Clear();
    m_link.FailWritesAfter(writesBefore + taken);
    const WriteResult result = m_protocol.StreamFrame(In(101), m_layout, {{4, 0xFFFFFF}});
    const int failed = taken < 8 ? 1 : 0;
    EXPECT_EQ(static_cast<int>(m_link.Transfers(Transfer::Stream).size()), taken + failed);
    EXPECT_EQ(result.transfers, taken + failed);
    EXPECT_EQ(result.failed, failed);
    writesBefore += static_cast<int>(m_link.AllTransfers().size());
  }
}

}  // namespace
