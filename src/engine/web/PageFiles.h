#pragma once
// The asset files the page holds back from its first download (a level's scene and meshes): a scene load asks
// the page's kbAssets (web/page/assets.js), which fetches them into the asset folder when first needed.
namespace kb::engine::web {

void fetchDeferredFilesFromPage();

}  // namespace kb::engine::web
