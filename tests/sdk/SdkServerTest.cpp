// The server over real loopback sockets, driven by a raw client: what it
// answers, what it ignores, whom it drops, and that it never listens
// beyond this computer.
#include "tests/sdk/SdkServerFixtures.h"

TEST(SdkServerAddresses, RefusesEveryAddressButLoopbackAndBindsNothing) {
  struct Case {
    std::vector<std::string> addresses;
    bool starts;
  };
  const Case cases[] = {
      {{"0.0.0.0"}, false},
      {{"::"}, false},
      {{"127.0.0.1", "0.0.0.0"}, false},
      {{"192.168.1.10"}, false},
      {{"localhost"}, false},  // names are not resolved: only literal loopback
      {{}, false},
      {{"127.0.0.1"}, true},
  };
  for (const Case& c : cases) {
    FakeHost host;
    SdkServer server;
    SdkServer::Options options;
    options.port = 0;
    options.addresses = c.addresses;
    EXPECT_EQ(server.Start(host, options), c.starts) << (c.addresses.empty() ? "none" : c.addresses.back());
    if (!c.starts) {
      EXPECT_FALSE(server.Running());
      EXPECT_FALSE(server.LastError().empty());
    }
    server.Stop();
  }
  // The wildcard refused above would have let any interface in; with the
  // defaults a client of this machine gets in on both loopbacks.
  FakeHost host;
  SdkServer server;
  SdkServer::Options options;
  options.port = 0;
  ASSERT_TRUE(server.Start(host, options));
  RawClient v4("127.0.0.1", server.Port());
  ASSERT_TRUE(v4.Connected());
  EXPECT_EQ(v4.Count(), 1u);
  RawClient v6("::1", server.Port());
  if (v6.Connected()) {
    EXPECT_EQ(v6.Count(), 1u);
  }
  EXPECT_TRUE(SdkServer::IsLoopback("127.0.0.2"));
  EXPECT_TRUE(SdkServer::IsLoopback("::1"));
  EXPECT_FALSE(SdkServer::IsLoopback("::ffff:192.168.0.1"));
}

TEST_F(SdkServerTest, AnswersEachClientAtTheVersionItAskedForNeverAbove) {
  Start();
  struct Case {
    std::uint32_t asked;
    std::uint32_t servedAt;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{4, 4}, Case{9, 4}}) {
    RawClient client("127.0.0.1", m_server.Port());
    ASSERT_TRUE(client.Send(Request(PacketId::ProtocolVersion, Le32(c.asked))));
    const auto version = client.Receive();
    ASSERT_TRUE(version);
    EXPECT_EQ(ReadU32(version->data), kHighestVersion);
    const std::uint32_t agreed = std::min(c.asked, kHighestVersion);
    ASSERT_TRUE(client.Send(Request(PacketId::ControllerData, Le32(agreed))));
    const auto data = client.Receive();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data, ControllerData(*m_host.Describe(), c.servedAt)) << "asked " << c.asked;
  }
  // A client of the first version asks with no data at all.
  RawClient old("127.0.0.1", m_server.Port());
  ASSERT_TRUE(old.Send(Request(PacketId::ControllerData)));
  const auto data = old.Receive();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->data, ControllerData(*m_host.Describe(), 0));
}

TEST_F(SdkServerTest, IgnoresUnknownIdsAndOtherDevicesAndAnswersProfilesEmpty) {
  Start();
  RawClient client("127.0.0.1", m_server.Port());
  ASSERT_TRUE(client.Send(Request(9999, {1, 2, 3})));
  ASSERT_TRUE(client.Send(Request(PacketId::SetClientName, {'t', 'e', 's', 't', 0})));
  ASSERT_TRUE(client.Send(UpdateLeds({1, 2, 3})));
  ASSERT_TRUE(client.Send(MakePacket(5, PacketId::ControllerData, Le32(4))));
  ASSERT_TRUE(client.Send(Request(PacketId::ProfileList)));
  const auto profiles = client.Receive();
  ASSERT_TRUE(profiles);
  EXPECT_EQ(profiles->header.id, PacketId::ProfileList) << "nothing answered the unknown id or device 5";
  EXPECT_EQ(profiles->data, EmptyProfileList());
  EXPECT_EQ(client.Count(), 1u);
  EXPECT_EQ(m_host.Colours(), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(SdkServerTest, ClosesTheConnectionOfABadHeaderOnly) {
  Start();
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes oversize = Request(PacketId::UpdateLeds);
  oversize[12] = 0x01;
  oversize[13] = 0x00;
  oversize[14] = 0x10;  // 1 MiB + 1
  const Case cases[] = {
      {"wrong magic", {'H', 'T', 'T', 'P', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"data size over 1 MiB", oversize},
  };
  RawClient bystander("127.0.0.1", m_server.Port());
  ASSERT_EQ(bystander.Count(), 1u);
  for (const Case& c : cases) {
    RawClient client("127.0.0.1", m_server.Port());
    ASSERT_TRUE(client.Send(c.bytes));
    EXPECT_TRUE(client.Closed()) << c.what;
  }
  EXPECT_EQ(bystander.Count(), 1u);
}

TEST_F(SdkServerTest, ServesManyClientsAtOnce) {
  SdkServer::Options options;
  options.clientLimit = 40;
  Start(options);
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 40; ++i) {
    clients.push_back(std::make_unique<RawClient>("127.0.0.1", m_server.Port()));
    ASSERT_TRUE(clients.back()->Connected());
  }
  for (auto& client : clients) ASSERT_TRUE(client->Send(Request(PacketId::ControllerCount)));
  for (auto& client : clients) {
    const auto answer = client->Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(ReadU32(answer->data), 1u);
  }
  EXPECT_TRUE(PollUntil([&] { return m_server.ClientCount() == 40; }));
}

TEST_F(SdkServerTest, DropsAClientThatStopsReadingWithoutStallingOthers) {
  Start();
  RawClient stuck("127.0.0.1", m_server.Port(), 4096);
  RawClient other("127.0.0.1", m_server.Port());
  ASSERT_EQ(other.Count(), 1u);
  ASSERT_TRUE(PollUntil([&] { return m_server.ClientCount() == 2; }));
  // Asks for the controller over and over and never reads an answer; its
  // sends block once every buffer on the way is full, and fail once the
  // server has closed it.
  std::atomic<bool> stop{false};
  std::thread asker([&] {
    const Bytes ask = Request(PacketId::ControllerData, Le32(4));
    Bytes many;
    for (int i = 0; i < 64; ++i) many.insert(many.end(), ask.begin(), ask.end());
    while (!stop.load() && stuck.Send(many)) {
    }
  });
  bool dropped = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!dropped && std::chrono::steady_clock::now() < end) {
    // Meanwhile another client is answered at once.
    ASSERT_EQ(other.Count(), 1u);
    dropped = m_server.ClientCount() == 1;
  }
  stop = true;
  ::shutdown(stuck.Fd(), SHUT_RDWR);
  asker.join();
  EXPECT_TRUE(dropped) << "the server still holds the client that reads nothing";
  EXPECT_EQ(other.Count(), 1u);
}

TEST_F(SdkServerTest, AClientSendingWithoutPauseDoesNotKeepOthersWaiting) {
  m_host.m_work = std::chrono::microseconds(500);
  Start();
  RawClient flooder("127.0.0.1", m_server.Port());
  RawClient other("127.0.0.1", m_server.Port());
  ASSERT_EQ(other.Count(), 1u);
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    Bytes many;
    const Bytes update = UpdateLeds({1, 2, 3});
    for (int i = 0; i < 512; ++i) many.insert(many.end(), update.begin(), update.end());
    while (!stop.load() && flooder.Send(many)) {
    }
  });
  ASSERT_TRUE(PollUntil([&] { return m_host.Shown() > 100; })) << "the flood did not start";
  // Answered while the flood goes on: ten requests within one deadline.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  for (int i = 0; i < 10; ++i) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    ASSERT_EQ(other.Count(static_cast<int>(std::max<long>(left.count(), 1))), 1u) << "request " << i;
  }
  stop = true;
  ::shutdown(flooder.Fd(), SHUT_RDWR);
  flood.join();
}

TEST_F(SdkServerTest, ColourUpdatesReachTheHostAndTheKeyboardIsGivenBack) {
  SdkServer::Options options;
  options.idle = std::chrono::milliseconds(300);
  Start(options);
  RawClient client("127.0.0.1", m_server.Port());
  struct Case {
    const char* what;
    Bytes packet;
    std::vector<std::uint32_t> colours;
  };
  Bytes zone = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 7, 0, 0, 0, 8, 0, 0, 0};
  zone[0] = static_cast<std::uint8_t>(zone.size());
  Bytes otherZone = zone;
  otherZone[4] = 1;
  const Case cases[] = {
      {"all LEDs", UpdateLeds({0x0000FF, 0x00FF00, 0xFF0000}), {0x0000FF, 0x00FF00, 0xFF0000}},
      {"one LED", Request(PacketId::UpdateSingleLed, {1, 0, 0, 0, 9, 0, 0, 0}), {0x0000FF, 9, 0xFF0000}},
      {"LED past the end", Request(PacketId::UpdateSingleLed, {3, 0, 0, 0, 5, 0, 0, 0}), {0x0000FF, 9, 0xFF0000}},
      {"the zone", Request(PacketId::UpdateZoneLeds, zone), {7, 8, 0xFF0000}},
      {"a zone there is not", Request(PacketId::UpdateZoneLeds, otherZone), {7, 8, 0xFF0000}},
      {"fewer colours than LEDs", UpdateLeds({1}), {1, 8, 0xFF0000}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(client.Send(c.packet));
    ASSERT_EQ(client.Count(), 1u);  // the update has been handled
    EXPECT_EQ(m_host.Colours(), c.colours) << c.what;
  }
  // Silence while driving the colours gives the keyboard back once.
  EXPECT_TRUE(PollUntil([&] { return m_host.m_ended.load() == 1; }));
  // Driving again, then leaving, gives it back again.
  ASSERT_TRUE(client.Send(UpdateLeds({4, 5, 6})));
  ASSERT_EQ(client.Count(), 1u);
  client.Close();
  EXPECT_TRUE(PollUntil([&] { return m_host.m_ended.load() == 2; }));
  EXPECT_TRUE(PollUntil([&] { return m_server.ClientCount() == 0; }));
}

TEST_F(SdkServerTest, AFloodOfUpdatesIsHandedOnAsItsLatestInAFewFrames) {
  Start();
  RawClient client("127.0.0.1", m_server.Port());
  // Three hundred full updates at once, numbered, then one LED and an
  // update of fewer LEDs laid over the last: what the keyboard shows is
  // the newest of each LED, reached in a few frames rather than three
  // hundred, and never an older update after a newer one.
  constexpr std::uint32_t kUpdates = 300;
  Bytes burst;
  for (std::uint32_t i = 1; i <= kUpdates; ++i) {
    const Bytes update = UpdateLeds({i, i, i});
    burst.insert(burst.end(), update.begin(), update.end());
  }
  const Bytes led = Request(PacketId::UpdateSingleLed, {1, 0, 0, 0, 7, 0, 0, 0});
  const Bytes fewer = UpdateLeds({5});
  burst.insert(burst.end(), led.begin(), led.end());
  burst.insert(burst.end(), fewer.begin(), fewer.end());
  ASSERT_TRUE(client.Send(burst));
  ASSERT_EQ(client.Count(), 1u);  // every update has been handled
  const auto frames = m_host.Frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back(), (std::vector<std::uint32_t>{5, 7, kUpdates}));
  EXPECT_LE(frames.size(), 10u) << "older updates were handed on one by one";
  for (std::size_t i = 1; i < frames.size(); ++i) {
    EXPECT_GE(frames[i][2], frames[i - 1][2]) << "frame " << i << " went back to an older update";
  }
}

TEST_F(SdkServerTest, AModeOfTheKeyboardIsChosenAndNeedsNothingGivenBack) {
  Start();
  m_server.AllowStoredChanges(true);
  RawClient client("127.0.0.1", m_server.Port());
  ASSERT_TRUE(client.Send(Request(PacketId::ProtocolVersion, Le32(3))));
  ASSERT_TRUE(client.Receive());
  Mode wave;
  wave.name = "Wave";
  wave.speed = 2;
  const auto modePacket = [&](std::uint32_t id, std::int32_t index) {
    Bytes data = Le32(0);
    const Bytes i = Le32(static_cast<std::uint32_t>(index));
    data.insert(data.end(), i.begin(), i.end());
    const Bytes block = ModeData(wave, 3);
    data.insert(data.end(), block.begin(), block.end());
    data[0] = static_cast<std::uint8_t>(data.size());
    return Request(id, data);
  };
  ASSERT_TRUE(client.Send(UpdateLeds({1, 2, 3})));
  ASSERT_TRUE(client.Send(modePacket(PacketId::UpdateMode, 1)));
  ASSERT_TRUE(client.Send(modePacket(PacketId::UpdateMode, 7)));  // no such mode
  ASSERT_TRUE(client.Send(modePacket(PacketId::SaveMode, 1)));
  ASSERT_EQ(client.Count(), 1u);
  EXPECT_EQ(m_host.Chosen(), (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(m_host.m_chosenSpeed, 2u);
  EXPECT_TRUE(m_host.m_saved);
  client.Close();
  ASSERT_TRUE(PollUntil([&] { return m_server.ClientCount() == 0; }));
  EXPECT_EQ(m_host.m_ended.load(), 0) << "the chosen mode is the stored light already";
}

TEST_F(SdkServerTest, StoppingGivesBackTheColoursOfAConnectedClient) {
  Start();
  RawClient client("127.0.0.1", m_server.Port());
  ASSERT_TRUE(client.Send(UpdateLeds({1, 2, 3})));
  ASSERT_EQ(client.Count(), 1u);
  m_server.Stop();
  EXPECT_EQ(m_host.m_ended.load(), 1);
  EXPECT_TRUE(client.Closed());
}
