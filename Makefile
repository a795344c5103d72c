# Two commands: `make run` plays the show, `make test` runs every test.
# Both install what is missing from Debian's packages first.  `make web`
# builds the show as a web page into build/web.

BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := cmake g++ make pkg-config libsdl2-dev libxmp-dev libgtest-dev libgmock-dev \
            libbenchmark-dev libpng-dev libfreetype-dev fonts-dejavu-core

# The web page's share: emscripten, Chromium for the browser tests, and
# dpkg-dev to unpack libxmp's source package.
WEB_PACKAGES := emscripten chromium dpkg-dev
WEB_DEPS     := $(BUILD)/web-deps
# emcc's JavaScript optimizer needs Debian's acorn, which a node from
# elsewhere does not look for.
export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

.PHONY: run test build deps clean web web-deps

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  $$sudo apt-get update -qq && $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

# Debian's packages, then libxmp's source package at the version the
# native build links (the web page's music is mixed by the same code, so
# the steps that wait for it start at the same frames), then the npm
# packages the browser tests drive Chromium with.
web-deps: deps
	@missing=""; for p in $(WEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	command -v npm >/dev/null || missing="$$missing npm"; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  $$sudo apt-get update -qq && $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi
	@source=$$(dpkg-query -W -f='$${source:Package}=$${source:Version}' libxmp-dev); \
	if [ "$$(cat $(WEB_DEPS)/libxmp.version 2>/dev/null)" != "$$source" ]; then \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  if ! apt-get source --print-uris -qq "$$source" >/dev/null 2>&1; then \
	    echo "Adding Debian's source packages to apt's sources"; \
	    if [ -f /etc/apt/sources.list.d/debian.sources ]; then \
	      sed 's/^Types: .*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
	        | $$sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null; \
	    else \
	      sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list | $$sudo tee /etc/apt/sources.list.d/debian-src.list >/dev/null; \
	    fi; \
	    $$sudo apt-get update -qq; \
	  fi; \
	  rm -rf $(WEB_DEPS) && mkdir -p $(WEB_DEPS) && \
	  (cd $(WEB_DEPS) && apt-get source -qq "$$source" 2>&1 | grep -v '^W: Download is performed unsandboxed') && \
	  echo "$$source" > $(WEB_DEPS)/libxmp.version; \
	fi
	@mkdir -p $(BUILD)/npm; \
	if ! cmp -s tests/web/package-lock.json $(BUILD)/npm/package-lock.json || [ ! -d $(BUILD)/npm/node_modules ]; then \
	  cp tests/web/package.json tests/web/package-lock.json $(BUILD)/npm/ && \
	  (cd $(BUILD)/npm && npm ci --no-audit --no-fund --loglevel=error); \
	fi

# The engine in WebAssembly, the page and the show's data (made by the
# native showgen) in build/web.
web: web-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target show_data
	emcmake cmake -S web -B $(BUILD)/web-build -DCMAKE_BUILD_TYPE=Release \
	  -DLIBXMP_SOURCE_DIR=$$(ls -d $(abspath $(WEB_DEPS))/libxmp-*/ | head -1) \
	  -DSHOW_DIR=$(abspath $(BUILD))/show -DWEB_DIR=$(abspath $(BUILD))/web
	cmake --build $(BUILD)/web-build -j $(JOBS)
	@echo "The page is in $(BUILD)/web: serve it with python3 -m http.server -b 127.0.0.1 -d $(BUILD)/web 8000"

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# The web page first: the browser tests are registered when emscripten and
# Chromium are there, and they play build/web.
test: web
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@cd $(BUILD)/show 2>/dev/null && [ -f THEKROVA.ZOL ] && [ -f VUZUROZA.VI ] || { \
	  echo "The show's data are missing: $(BUILD)/show needs THEKROVA.ZOL and VUZUROZA.VI."; exit 1; }
	cd $(BUILD)/show && ../bin/thekrova

clean:
	rm -rf $(BUILD)
