// The peer of the start-up benchmark: a bare SDL program that opens a window
// of the stage size, presents one frame through a streaming texture (as the
// engine does), reports that present as the engine does (a line on the
// descriptor named by ZUK_MOMENTS_FD) and ends.
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 640, 480) : nullptr;
  if (!texture) return 1;
  std::vector<uint32_t> pixels(640 * 480, 0xFF800000u);
  SDL_UpdateTexture(texture, nullptr, pixels.data(), 640 * 4);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  if (const char* fd = std::getenv("ZUK_MOMENTS_FD")) {
    static const char kLine[] = "first-present\n";
    [[maybe_unused]] const ssize_t n = write(std::atoi(fd), kLine, sizeof kLine - 1);
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
