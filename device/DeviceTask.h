#pragma once
// The tasks of the main controller's worker, and the entry of its task
// queue that carries one.
enum class DeviceTask : int {
  DetectDevice = 1,           // the first detection only
  RedetectDevice = 2,         // an interface arrived
  RedetectAfterRemoval = 3,   // an interface went away
  LoadDeviceData = 5,
  WriteKeyAssignments = 6,
  WriteLighting = 7,
  WriteKeyLights = 8,
  ResetDevice = 10,
  DownloadSoftwareUpdate = 14,
  DownloadFirmwareTool = 15,
  // The light page picked a colour scheme; the command protocol selects it
  // on the keyboard, the others carry it in their next light command.
  SelectColourScheme = 16,
  // A music or screen mode became current: the next streamed frame is
  // preceded by the stream-start report.  Sends nothing itself.
  StartLightStream = 17,
};

constexpr int TaskCode(DeviceTask task) { return static_cast<int>(task); }

// One entry of the task queue: the task with what the user-interface thread
// asks of the protocol state along with it.  The worker alone owns that
// state (ReportProtocol::TakeRequest) and takes the request when it takes
// the task, whether or not the keyboard is there to be written.
struct DeviceRequest {
  DeviceTask task = DeviceTask::DetectDevice;
  // WriteLighting: the user picked another light mode, which the command
  // protocol then selects once instead of sending its parameters.
  bool newLightMode = false;
  // SelectColourScheme: the scheme picked (0-2).
  int colourScheme = 0;
  // WriteLighting: the mode is selected again before its parameters, as
  // when the keyboard may have lost both (after a sleep, or to show and
  // take back the session's away light).
  bool wholeLight = false;

  // A plain task is a request that asks nothing more.
  DeviceRequest(DeviceTask plain) : task(plain) {}  // NOLINT(google-explicit-constructor)

  static DeviceRequest NewLightMode() {
    DeviceRequest request(DeviceTask::WriteLighting);
    request.newLightMode = true;
    return request;
  }
  static DeviceRequest WholeLight() {
    DeviceRequest request(DeviceTask::WriteLighting);
    request.wholeLight = true;
    return request;
  }
  static DeviceRequest ColourScheme(int scheme) {
    DeviceRequest request(DeviceTask::SelectColourScheme);
    request.colourScheme = scheme;
    return request;
  }
};
