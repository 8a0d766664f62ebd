// A Wayland window with a chosen application id, for the focus tests and
// the focus benchmark: kestrel-wayland-test-window APP_ID.  It maps one
// grey xdg-shell toplevel and lives until the compositor closes it, the
// connection ends or it is killed.  It writes "mapped\n" to stdout once its
// first frame is committed.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "xdg-shell-client-protocol.h"

namespace {

struct Window {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  wl_buffer* buffer = nullptr;
  int width = 0;
  int height = 0;
  int nextWidth = 0;
  int nextHeight = 0;
  bool closed = false;
  bool mapped = false;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* window = static_cast<Window*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    window->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    window->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    window->wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

void OnPing(void*, xdg_wm_base* wmBase, uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }
constexpr xdg_wm_base_listener kWmBaseListener{OnPing};

void OnBufferRelease(void*, wl_buffer*) {}
constexpr wl_buffer_listener kBufferListener{OnBufferRelease};

// A buffer of one colour in an anonymous shared file; false when the
// system refuses the memory.
bool MakeBuffer(Window& window, int width, int height) {
  const int stride = width * 4;
  const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
  const int fd = memfd_create("kestrel-test-window", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(size)) < 0) {
    close(fd);
    return false;
  }
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    close(fd);
    return false;
  }
  std::memset(pixels, 0x80, size);
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(window.shm, fd, static_cast<int32_t>(size));
  if (window.buffer) wl_buffer_destroy(window.buffer);
  window.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_buffer_add_listener(window.buffer, &kBufferListener, nullptr);
  wl_shm_pool_destroy(pool);
  close(fd);
  window.width = width;
  window.height = height;
  return true;
}

void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  auto* window = static_cast<Window*>(data);
  xdg_surface_ack_configure(surface, serial);
  // A tiling compositor names the size; without one we choose.
  const int width = window->nextWidth > 0 ? window->nextWidth : 320;
  const int height = window->nextHeight > 0 ? window->nextHeight : 240;
  if ((width != window->width || height != window->height) && !MakeBuffer(*window, width, height)) {
    window->closed = true;
    return;
  }
  wl_surface_attach(window->surface, window->buffer, 0, 0);
  wl_surface_damage(window->surface, 0, 0, width, height);
  wl_surface_commit(window->surface);
  if (!window->mapped) {
    window->mapped = true;
    std::fputs("mapped\n", stdout);
    std::fflush(stdout);
  }
}
constexpr xdg_surface_listener kSurfaceListener{OnSurfaceConfigure};

void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  auto* window = static_cast<Window*>(data);
  window->nextWidth = width;
  window->nextHeight = height;
}
void OnToplevelClose(void* data, xdg_toplevel*) { static_cast<Window*>(data)->closed = true; }
// Bound at version 1, the window is never sent the later events.
void OnConfigureBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnWmCapabilities(void*, xdg_toplevel*, wl_array*) {}
constexpr xdg_toplevel_listener kToplevelListener{OnToplevelConfigure, OnToplevelClose, OnConfigureBounds,
                                                  OnWmCapabilities};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s APP_ID\n", argv[0]);
    return 2;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::perror("kestrel-wayland-test-window: wl_display_connect");
    return 1;
  }
  Window window;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &window);
  wl_display_roundtrip(display);
  if (!window.compositor || !window.shm || !window.wmBase) {
    std::fprintf(stderr, "kestrel-wayland-test-window: the compositor lacks xdg-shell or wl_shm\n");
    return 1;
  }
  xdg_wm_base_add_listener(window.wmBase, &kWmBaseListener, nullptr);
  window.surface = wl_compositor_create_surface(window.compositor);
  window.xdgSurface = xdg_wm_base_get_xdg_surface(window.wmBase, window.surface);
  xdg_surface_add_listener(window.xdgSurface, &kSurfaceListener, &window);
  window.toplevel = xdg_surface_get_toplevel(window.xdgSurface);
  xdg_toplevel_add_listener(window.toplevel, &kToplevelListener, &window);
  xdg_toplevel_set_app_id(window.toplevel, argv[1]);
  // A title unlike the id, so that a watcher that took one for the other
  // shows it.
  const std::string title = std::string("Test window ") + argv[1];
  xdg_toplevel_set_title(window.toplevel, title.c_str());
  wl_surface_commit(window.surface);
  while (!window.closed && wl_display_dispatch(display) >= 0) {
  }
  wl_display_disconnect(display);
  return 0;
}
