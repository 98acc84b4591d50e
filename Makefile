# `make run` and `make test` do all the set-up a fresh Debian 12 machine needs.
BUILD_DIR ?= build
E2E_BUILD_DIR ?= build/automation
JOBS ?= $(shell nproc)
# The Debian package is a release build of its own; `make package` leaves it
# in PACKAGE_DIR.
PACKAGE_BUILD_DIR ?= $(BUILD_DIR)/package
PACKAGE_DIR ?= dist

.PHONY: all deps build build-e2e run package test test-unit test-functional test-page test-e2e \
	test-package bench clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DQUILLMET_AUTOMATION=OFF

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The end-to-end tests drive a build that accepts --automation; it never ships.
$(E2E_BUILD_DIR)/build.ninja:
	cmake -S . -B $(E2E_BUILD_DIR) -G Ninja -DQUILLMET_AUTOMATION=ON -DQUILLMET_TESTS=OFF

build-e2e: deps $(E2E_BUILD_DIR)/build.ninja
	cmake --build $(E2E_BUILD_DIR) -j $(JOBS) --target quillmet

run: build
	./$(BUILD_DIR)/quillmet

package: deps
	packaging/build-deb.sh $(PACKAGE_BUILD_DIR) $(PACKAGE_DIR)

test: build build-e2e
	$(MAKE) --no-print-directory test-page test-unit test-functional test-e2e test-package

test-unit:
	ctest --test-dir $(BUILD_DIR) -L unit --output-on-failure -j $(JOBS) --no-tests=ignore

test-functional:
	ctest --test-dir $(BUILD_DIR) -L functional --output-on-failure --no-tests=ignore

test-page:
	cd renderer && npx tsc --noEmit && npx eslint . --max-warnings 0 && npx prettier --check . && npm test

test-e2e:
	tests/e2e/run.sh $(E2E_BUILD_DIR)/quillmet

test-package: package
	tests/install/check-package.sh $(PACKAGE_DIR)/quillmet_*.deb \
		"$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(PACKAGE_BUILD_DIR)/CMakeCache.txt)"

bench: build build-e2e
	bench/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) dist
