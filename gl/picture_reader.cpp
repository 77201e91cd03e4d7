/*
 * Decodes a picture with OpenCV into a plain malloc buffer, so that neither a cv::Mat nor a
 * cv::Exception reaches the caller.
 */
#include "gl/picture_reader.h"

#include <cstdlib>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

extern "C" bool mahjongReadPicture(const char* path, int* width, int* height, unsigned char** bgr) {
  cv::Mat image;
  try {
    image = cv::imread(path, cv::IMREAD_COLOR);
    if (image.empty() || image.type() != CV_8UC3) return false;
    cv::flip(image, image, 0);
    // The single memcpy below needs rows without gaps: a 5x2 picture is then exactly 30 bytes.
    if (!image.isContinuous()) image = image.clone();
  } catch (const cv::Exception&) {
    return false;
  }
  const std::size_t bytes = image.total() * image.elemSize();
  auto* out = static_cast<unsigned char*>(std::malloc(bytes));
  // Every false return leaves the three outputs untouched.
  if (!out) return false;
  std::memcpy(out, image.data, bytes);
  *width = image.cols;
  *height = image.rows;
  *bgr = out;
  return true;
}
