/*
 * Turns result records into JSON through a streaming writer, so members appear in exactly the
 * order of the calls. Most functions write keys and values into an object the caller has already
 * opened and must close; every array or object begun here is also ended here. Small helpers cover
 * the repeated shapes: a text member, an empty object, a text content block and a list of
 * addressed entries.
 */
#include "platform/mcp/wire.h"

#include <nlohmann/json.hpp>

namespace zantel_lib::platform::mcp::wire {

namespace {

void text_member(json::Writer& w, std::string_view key, std::string_view text) {
  w.key(key);
  w.string(text);
}

void empty_object_member(json::Writer& w, std::string_view key) {
  w.key(key);
  w.begin_object();
  w.end_object();
}

// {"type":"text","text":...}
void text_content(json::Writer& w, std::string_view text) {
  w.begin_object();
  text_member(w, "type", "text");
  text_member(w, "text", text);
  w.end_object();
}

// The listed resources and templates: the address, its name and description, nothing else.
template <class Entry>
void catalogue_entries(json::Writer& w, std::string_view list_key, std::string_view uri_key,
                       std::string_view Entry::*uri, const std::vector<Entry>& entries) {
  w.key(list_key);
  w.begin_array();
  for (const auto& e : entries) {
    w.begin_object();
    text_member(w, uri_key, e.*uri);
    text_member(w, "name", e.name);
    text_member(w, "description", e.description);
    w.end_object();
  }
  w.end_array();
}

}  // namespace

void server_info(json::Writer& w, const ServerInfo& info, std::optional<std::string_view> protocol_version) {
  // Left out entirely when absent, not written as null.
  if (protocol_version) text_member(w, "protocolVersion", *protocol_version);
  w.key("capabilities");
  w.begin_object();
  // A capability is announced by its presence, with an empty object as its value. With only tools
  // set, the result is {"tools":{}}; with none set, it is {}.
  if (info.prompts) empty_object_member(w, "prompts");
  if (info.resources) empty_object_member(w, "resources");
  if (info.tools) empty_object_member(w, "tools");
  w.end_object();
  w.key("serverInfo");
  w.begin_object();
  text_member(w, "name", info.name);
  text_member(w, "version", info.version);
  w.end_object();
  text_member(w, "instructions", info.instructions);
}

// Writes a bare array without a key, unlike its neighbours, so the caller must already be at a
// place where a value may stand.
void supported_versions(json::Writer& w) {
  w.begin_array();
  for (const auto v : kSupportedVersions) w.string(v);
  w.end_array();
}

void tools(json::Writer& w, const std::vector<Tool>& tools) {
  w.key("tools");
  w.begin_array();
  for (const auto& t : tools) {
    w.begin_object();
    text_member(w, "name", t.name);
    text_member(w, "description", t.description);
    w.key("inputSchema");
    // The schema is written as a nested JSON value, not as a quoted string. It is dereferenced
    // without a check, so every listed tool must have one.
    w.generic(*t.input_schema);
    w.end_object();
  }
  w.end_array();
}

// The content is always an array of one text block, also for a failed call: there the text goes
// out the same way and isError is true.
void tool_result(json::Writer& w, const ToolResult& result) {
  w.key("content");
  w.begin_array();
  text_content(w, result.text);
  w.end_array();
  w.key("isError");
  w.boolean(result.is_error);
}

void prompts(json::Writer& w, const std::vector<Prompt>& prompts) {
  w.key("prompts");
  w.begin_array();
  for (const auto& p : prompts) {
    w.begin_object();
    text_member(w, "name", p.name);
    text_member(w, "description", p.description);
    // Absent arguments leave the key out, while a present but empty list writes "arguments":[];
    // the two records stay distinguishable to the client.
    if (p.arguments) {
      w.key("arguments");
      w.begin_array();
      for (const auto& a : *p.arguments) {
        w.begin_object();
        text_member(w, "name", a.name);
        text_member(w, "description", a.description);
        w.key("required");
        w.boolean(a.required);
        w.end_object();
      }
      w.end_array();
    }
    w.end_object();
  }
  w.end_array();
}

void prompt_result(json::Writer& w, const PromptResult& result) {
  w.key("messages");
  w.begin_array();
  w.begin_object();
  text_member(w, "role", "user");
  w.key("content");
  // Here the content is a single object, not an array as in tool_result.
  text_content(w, result.text);
  w.end_object();
  w.end_array();
}

void resources(json::Writer& w, const std::vector<Resource>& resources) {
  catalogue_entries(w, "resources", "uri", &Resource::uri, resources);
}

void resource_templates(json::Writer& w, const std::vector<ResourceTemplate>& templates) {
  catalogue_entries(w, "resourceTemplates", "uriTemplate", &ResourceTemplate::uri_template, templates);
}

// One resource read gives an array with exactly one entry, always in text form.
void resource_contents(json::Writer& w, const ResourceContents& contents) {
  w.key("contents");
  w.begin_array();
  w.begin_object();
  text_member(w, "uri", contents.uri);
  text_member(w, "mimeType", contents.mime_type);
  text_member(w, "text", contents.text);
  w.end_object();
  w.end_array();
}

}  // namespace zantel_lib::platform::mcp::wire
