// The queue's text watermark: its settings file and its rendering with FreeType.
#pragma once

#include <cstdint>
#include <string>

namespace Water {

// The watermark raster: 255 is paper, 0 full ink; stride is the width rounded up to 4.
class CWaterImage {
 public:
  CWaterImage() = default;
  ~CWaterImage() { Release(); }
  CWaterImage(const CWaterImage&) = delete;
  CWaterImage& operator=(const CWaterImage&) = delete;

  // Sizes the raster and fills it with 255; true when a buffer was obtained.
  bool SetImage(uint32_t width, uint32_t height);
  void Release();
  uint32_t GetWidth() const { return width_; }
  uint32_t GetHeight() const { return height_; }
  uint32_t GetStride() const { return stride_; }
  uint8_t* GetBuff() const { return buffer_; }

 private:
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t stride_ = 0;
  uint8_t* buffer_ = nullptr;
};

class CWatermark {
 public:
  // Reads the queue's settings file and renders the watermark; false means no watermark.
  bool get(CWaterImage& image, const std::string& str_JobUserName,
           const std::string& str_JobPrinterName);
  int32_t get_alpha() const { return alpha_; }
  // Wide text to UTF-8; empty when the text holds no valid code point sequence.
  std::string ws2s(const std::wstring& text) const;

  // Parses the settings file's content; false when it is not valid UTF-8.
  bool parse(const std::string& content);
  // Draws the current text into the image.
  bool generate(CWaterImage& image) const;

  const std::wstring& text() const { return text_; }
  const std::string& font() const { return font_; }
  int32_t angle() const { return angle_; }
  int32_t size() const { return size_; }

 private:
  bool GetCfgPath(const std::string& name, std::string& path) const;

  std::wstring text_;
  std::string font_;
  int32_t angle_ = 45;
  int32_t size_ = 72;
  int32_t alpha_ = 50;
};

}  // namespace Water
