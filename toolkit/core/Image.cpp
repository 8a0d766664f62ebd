#include "toolkit/core/Image.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

// A PNG file's pixels, decoded once by whichever image asks first.
struct Image::Shared {
  std::string path;
  int width = 0;
  int height = 0;
  std::once_flag decoded;
  std::atomic<bool> done{false};
  Canvas pixels;

  const Canvas& Pixels() {
    std::call_once(decoded, [this] {
      done = true;
      std::ifstream in(path, std::ios::binary);
      if (!in) return;
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      Canvas canvas = Canvas::FromPng(bytes.data(), bytes.size());
      // A file rewritten since its header was read is not this picture.
      if (canvas.IsValid() && canvas.Width() == width && canvas.Height() == height) pixels = std::move(canvas);
    });
    return pixels;
  }
};

namespace {

constexpr size_t kPngHeaderBytes = 24;
// As for pictures decoded at once: larger files are no skin's.
constexpr off_t kMaxPngFileBytes = 64 * 1024 * 1024;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t BigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

Image::Image(std::vector<Frame> frames) : m_frames(std::move(frames)) {}
Image::Image(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
Image::~Image() = default;

std::unique_ptr<Image> Image::FromCanvas(Canvas canvas) {
  if (!canvas.IsValid()) {
    return nullptr;
  }
  std::vector<Frame> frames;
  frames.push_back({std::move(canvas), 0});
  return std::make_unique<Image>(std::move(frames));
}

std::unique_ptr<Image> Image::FromPngFile(const std::string& path) {
  struct stat info{};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxPngFileBytes) return nullptr;
  uint8_t header[kPngHeaderBytes] = {};
  {
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return nullptr;
  }
  if (!std::equal(std::begin(kPngSignature), std::end(kPngSignature), header) ||
      std::string(reinterpret_cast<const char*>(header + 12), 4) != "IHDR") {
    return nullptr;
  }
  const uint32_t width = BigEndian(header + 16);
  const uint32_t height = BigEndian(header + 20);
  if (width == 0 || height == 0 || width > 32767 || height > 32767 ||
      uint64_t{width} * height > kMaxDecodedPixels) {
    return nullptr;
  }
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<Shared>> pictures;
  const std::string key = path + '\n' + std::to_string(info.st_size) + '\n' +
                          std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec);
  std::scoped_lock lock(mutex);
  std::shared_ptr<Shared> shared = pictures[key].lock();
  if (!shared) {
    // Pictures no image holds any more are forgotten as new ones come.
    std::erase_if(pictures, [](const auto& entry) { return entry.second.expired(); });
    shared = std::make_shared<Shared>();
    shared->path = path;
    shared->width = static_cast<int>(width);
    shared->height = static_cast<int>(height);
    pictures[key] = shared;
  }
  return std::unique_ptr<Image>(new Image(std::move(shared)));
}

int Image::GetWidth() const {
  if (m_shared) return m_shared->width;
  return m_frames.empty() ? 0 : m_frames.front().pixels.Width();
}

int Image::GetHeight() const {
  if (m_shared) return m_shared->height;
  return m_frames.empty() ? 0 : m_frames.front().pixels.Height();
}

size_t Image::GetFrameCount() const { return m_shared ? 1 : m_frames.size(); }

const Canvas& Image::GetFrame(size_t index) const {
  if (m_shared) return m_shared->Pixels();
  return m_frames[index < m_frames.size() ? index : 0].pixels;
}

bool Image::IsDecoded() const { return m_shared ? m_shared->done.load() : !m_frames.empty(); }

int Image::GetFrameDelay(size_t index) const {
  if (m_shared) return 0;
  return index < m_frames.size() ? m_frames[index].delayMs : 0;
}
