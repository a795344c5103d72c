# Two commands: `make run` plays the show, `make test` runs every test.
# Both install what is missing from Debian's packages first.

BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := cmake g++ make pkg-config libsdl2-dev libxmp-dev libgtest-dev libgmock-dev \
            libbenchmark-dev libpng-dev libfreetype-dev fonts-dejavu-core \
            libavformat-dev libavcodec-dev libavutil-dev libswscale-dev

.PHONY: run test build deps clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  $$sudo apt-get update -qq && $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@cd $(BUILD)/show 2>/dev/null && [ -f THEKROVA.ZOL ] && [ -f VUZUROZA.VI ] || { \
	  echo "The show's data are missing: $(BUILD)/show needs THEKROVA.ZOL and VUZUROZA.VI."; exit 1; }
	cd $(BUILD)/show && ../bin/thekrova

clean:
	rm -rf $(BUILD)
